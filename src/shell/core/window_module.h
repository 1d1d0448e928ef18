#pragma once
// The core module "window": the granted queries and changes of the application's windows and
// the monitors. Every command takes an optional "label" (default: the caller's own window).
//
// Answers (geometry shapes in geometry.h, physical pixels):
//   inner_size, outer_size -> size; inner_position, outer_position, cursor_position -> position;
//   scale_factor -> number; title -> text; theme -> "light" | "dark";
//   is_* -> boolean; get_all_windows -> [labels];
//   current_monitor, primary_monitor -> monitor | null; available_monitors -> [monitor];
//   monitor_from_point {x, y: physical} -> monitor | null;
//   maximize, unmaximize, minimize, internal_toggle_maximize -> null;
//   set_size {width, height} and set_position {x, y} -> null, logical pixels unless
//     "type" is "Physical".
// Maximizing and moving are requests to the window manager, which carries them out shortly after.

#include <memory>
#include <string_view>

#include "app/plugin.h"

namespace shell::core {

namespace text {
inline constexpr std::string_view unknown_window = "no window has the label ";
}  // namespace text

[[nodiscard]] std::unique_ptr<app::Plugin> make_window_module();

}  // namespace shell::core
