#pragma once
// The form of one IPC request of the page bridge: a POST to the page's own origin under a
// reserved path, either a command call or one chunk of a large byte payload.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace shell::bridge {

inline constexpr std::string_view ipc_path_prefix = "/__parchmint_ipc/";
inline constexpr std::string_view chunk_path_part = ".chunk/";

// The headers the bridge script sets. The token is the web view's secret: only the bridge
// knows it, so a request without it never came from the bridge and its body is never read.
inline constexpr const char* token_header = "X-Parchmint-Token";
inline constexpr const char* upload_header = "X-Parchmint-Upload";
// The JSON arguments beside a byte payload, percent-encoded.
inline constexpr const char* args_header = "X-Parchmint-Args";
inline constexpr const char* rejected_header = "X-Parchmint-Rejected";
inline constexpr std::string_view bytes_content_type = "application/octet-stream";

struct CallRequest {
  std::string name;
};

struct ChunkRequest {
  std::uint64_t upload = 0;
  std::uint64_t offset = 0;
  std::uint64_t total = 0;
};

using IpcRequest = std::variant<CallRequest, ChunkRequest>;

// Whether the path belongs to the IPC endpoint at all.
[[nodiscard]] bool is_ipc_path(std::string_view path);

// "/__parchmint_ipc/<percent-encoded name>" or "/__parchmint_ipc/.chunk/<upload>/<offset>/<total>";
// nullopt for anything else (an empty or non-UTF-8 name, a malformed number, extra parts).
[[nodiscard]] std::optional<IpcRequest> parse_ipc_path(std::string_view path);

// A decimal number without sign, leading blanks or overflow.
[[nodiscard]] std::optional<std::uint64_t> parse_decimal(std::string_view text);

}  // namespace shell::bridge
