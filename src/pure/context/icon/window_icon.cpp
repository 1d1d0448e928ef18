/*
 * Returns the 32x32 RGBA pixel data with its width and height.
 */
#include "context/icon/window_icon.h"

#include "context/icon/window_icon_pixels.h"

namespace context {

WindowIcon default_window_icon() { return {icon_pixels::rgba_32x32(), 32, 32}; }

}  // namespace context
