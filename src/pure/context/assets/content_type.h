#pragma once
// The content type under which an asset is served: its leading bytes first (except for SVG names),
// then the key's extension, then "text/html".

#include <cstdint>
#include <span>
#include <string_view>

namespace context::assets {

std::string_view content_type_for(std::string_view key, std::span<const std::uint8_t> bytes) noexcept;

// Whether `head`, the leading bytes of an asset, decides content_type_for as the whole asset would:
// past any leading white space it holds more bytes than the longest signature looked for.
bool content_type_settled(std::span<const std::uint8_t> head) noexcept;

}  // namespace context::assets
