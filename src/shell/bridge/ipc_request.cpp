/*
 * Parses the path of an IPC request into either a chunk request of three decimal numbers or a call
 * request carrying a percent-decoded UTF-8 command name. Any other path yields nothing.
 */
#include "bridge/ipc_request.h"

#include <charconv>

#include <glib.h>

#include "gobject_ptr.h"

namespace shell::bridge {

bool is_ipc_path(std::string_view path) { return path.starts_with(ipc_path_prefix); }

std::optional<std::uint64_t> parse_decimal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  // from_chars takes no sign or leading space for an unsigned type and fails on overflow, and the
  // end check refuses trailing text, so "12a" and "-1" both give nothing.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

namespace {

std::optional<ChunkRequest> parse_chunk(std::string_view rest) {
  std::uint64_t parts[3] = {};
  for (int i = 0; i < 3; ++i) {
    auto slash = rest.find('/');
    // The first two numbers must each end at a slash and the last must not, so "3/0/10" gives 3, 0
    // and 10 in order, while "3/0" and "3/0/10/" fail.
    if ((i < 2) != (slash != std::string_view::npos)) return std::nullopt;
    auto value = parse_decimal(rest.substr(0, slash));
    if (!value) return std::nullopt;
    parts[i] = *value;
    rest = i < 2 ? rest.substr(slash + 1) : std::string_view{};
  }
  return ChunkRequest{parts[0], parts[1], parts[2]};
}

}  // namespace

std::optional<IpcRequest> parse_ipc_path(std::string_view path) {
  if (!is_ipc_path(path)) return std::nullopt;
  std::string_view rest = path.substr(ipc_path_prefix.size());
  if (rest.starts_with(chunk_path_part)) {
    auto chunk = parse_chunk(rest.substr(chunk_path_part.size()));
    if (!chunk) return std::nullopt;
    return *chunk;
  }
  // The bridge encodes every "/" of a name, so a raw one means the path is not ours.
  if (rest.empty() || rest.find('/') != std::string_view::npos) return std::nullopt;
  std::string encoded(rest);
  GCharPtr decoded(g_uri_unescape_string(encoded.c_str(), nullptr));
  if (!decoded) return std::nullopt;
  // An escaped NUL makes g_uri_unescape_string fail, so the text is the whole name.
  std::string name(decoded.get());
  // An empty name, or one whose decoded bytes are not valid UTF-8, is not a call.
  if (name.empty() || !g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) return std::nullopt;
  return CallRequest{std::move(name)};
}

}  // namespace shell::bridge
