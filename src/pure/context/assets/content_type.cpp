/*
 * Chooses the content type to serve an asset under. Unless the key ends in ".svg", the leading
 * bytes are matched against a few binary signatures and then against HTML openings. Only when
 * nothing matches does the key's extension decide, with "text/html" for an unknown or missing
 * extension. content_type_settled lets a streaming caller stop reading once the leading bytes in
 * hand give the answer the whole asset would.
 */
#include "context/assets/content_type.h"

#include <algorithm>
#include <array>
#include <utility>

namespace context::assets {
namespace {

bool starts_with(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> prefix) noexcept {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// Only ASCII lowercase letters change, so matching against the uppercase openings ignores case for
// letters alone.
std::uint8_t ascii_upper(std::uint8_t c) noexcept { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

// An HTML document opens, after white space, with one of these tags followed by a space or ">".
constexpr std::array<std::string_view, 17> html_openings{
    "<!DOCTYPE HTML", "<HTML", "<HEAD", "<SCRIPT", "<IFRAME", "<H1", "<DIV", "<FONT", "<TABLE",
    "<A", "<STYLE", "<TITLE", "<B", "<BODY", "<BR", "<P", "<!--"};

// The binary signatures are shorter than this too, and lie before any white space.
constexpr std::size_t longest_opening =
    std::max_element(html_openings.begin(), html_openings.end(),
                     [](std::string_view a, std::string_view b) { return a.size() < b.size(); })->size();

std::span<const std::uint8_t> past_white_space(std::span<const std::uint8_t> bytes) noexcept {
  std::size_t at = 0;
  while (at < bytes.size() && (bytes[at] == '\t' || bytes[at] == '\n' || bytes[at] == '\f' || bytes[at] == '\r' ||
                               bytes[at] == ' ')) {
    ++at;
  }
  return bytes.subspan(at);
}

bool looks_like_html(std::span<const std::uint8_t> bytes) noexcept {
  const auto rest = past_white_space(bytes);
  for (const std::string_view opening : html_openings) {
    // One byte must follow the opening, so "<P" needs at least three bytes left; an opening that
    // ends the data does not count.
    if (rest.size() <= opening.size()) continue;
    const bool same = std::equal(opening.begin(), opening.end(), rest.begin(),
                                 [](char o, std::uint8_t b) { return static_cast<std::uint8_t>(o) == ascii_upper(b); });
    const std::uint8_t after = rest[opening.size()];
    if (same && (after == ' ' || after == '>')) return true;
  }
  return false;
}

std::string_view sniffed(std::span<const std::uint8_t> bytes) noexcept {
  // Binary signatures are tested before HTML and against the bytes as given, without skipping
  // white space.
  if (starts_with(bytes, {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a})) return "image/png";
  if (starts_with(bytes, {0x00, 'a', 's', 'm'})) return "application/wasm";
  if (starts_with(bytes, {0x1f, 0x8b, 0x08})) return "application/gzip";
  if (starts_with(bytes, {0x00, 0x01, 0x00, 0x00, 0x00})) return "application/font-sfnt";
  if (looks_like_html(bytes)) return "text/html";
  return {};
}

// Text after the last "." of the last path segment; a leading dot starts a name, not an extension.
std::string_view extension_of(std::string_view key) noexcept {
  const std::size_t slash = key.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  // A name like ".bashrc" or "README" has no extension and so falls to the default below.
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

std::string_view by_extension(std::string_view extension) noexcept {
  static constexpr std::pair<std::string_view, std::string_view> types[] = {
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"less", "text/css"},
      {"sass", "text/css"},
      {"styl", "text/css"},
      {"json", "application/json"},
      {"svg", "image/svg+xml"},
      {"txt", "text/plain"},
      {"html", "text/html"},
      {"csv", "text/csv"},
      {"ico", "image/vnd.microsoft.icon"},
      {"jsonld", "application/ld+json"},
      {"mp4", "video/mp4"},
      {"rtf", "application/rtf"},
      {"bin", "application/octet-stream"},
  };
  for (const auto& [ext, type] : types) {
    // Matching is exact, so "JS" is not "js" and gets the default.
    if (ext == extension) return type;
  }
  return "text/html";
}

}  // namespace

std::string_view content_type_for(std::string_view key, std::span<const std::uint8_t> bytes) noexcept {
  // Without this, an SVG file opening with "<!-- " would sniff as text/html.
  if (!key.ends_with(".svg")) {
    const std::string_view type = sniffed(bytes);
    if (!type.empty()) return type;
  }
  return by_extension(extension_of(key));
}

bool content_type_settled(std::span<const std::uint8_t> head) noexcept {
  // The longest opening, "<!DOCTYPE HTML", is 14 bytes, so 15 bytes past white space cover it and
  // the byte after it.
  return past_white_space(head).size() > longest_opening;
}

}  // namespace context::assets
