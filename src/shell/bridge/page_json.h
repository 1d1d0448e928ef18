#pragma once
// JSON that comes from the page, read within fixed bounds. Everything downstream (copies, events,
// the text sent back) walks a value recursively, so the depth is refused while parsing, before any
// such value exists.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string_view>

#include <nlohmann/json.hpp>

namespace shell::bridge {

// Real arguments nest a few levels (an options object holding a filter list) and stored settings
// a dozen or so; 128 leaves them ample room while a recursive walk of it costs a few KiB of stack.
inline constexpr std::size_t max_page_json_depth = 128;

// One relayed message or one request body: a chunk of the bridge's byte transfers plus room for
// its headers. Anything larger travels as chunked bytes.
inline constexpr std::size_t bridge_chunk_size = std::size_t{4} << 20;
inline constexpr std::size_t max_page_message_size = bridge_chunk_size + (std::size_t{64} << 10);

enum class PageJsonError : std::uint8_t { not_json, too_deep, too_large };

[[nodiscard]] std::string_view page_json_sentence(PageJsonError error);

[[nodiscard]] std::expected<nlohmann::json, PageJsonError> parse_page_json(std::string_view text);

}  // namespace shell::bridge
