#pragma once
// The content type under which an asset is served: its leading bytes first (except for SVG names),
// then the key's extension, then "text/html".

#include <cstdint>
#include <span>
#include <string_view>

namespace context::assets {

std::string_view content_type_for(std::string_view key, std::span<const std::uint8_t> bytes) noexcept;

}  // namespace context::assets
