#pragma once
// The default window icon: 32x32 RGBA, rows from the top, constant data of the program.

#include <cstdint>
#include <span>

namespace context {

struct WindowIcon {
  std::span<const std::uint8_t> rgba;  // width * height * 4 bytes
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

[[nodiscard]] WindowIcon default_window_icon();

}  // namespace context
