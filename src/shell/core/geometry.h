#pragma once
// Window and monitor geometry as the page receives it. GTK works in logical pixels; the page
// gets physical pixels (logical times the scale factor), integers, with the scale factor
// available separately, and hands sizes and positions back in logical pixels (or physical ones
// marked "type": "Physical").
//
// Shapes: size {width, height}; position {x, y}; monitor {name, size, position,
// workArea: {position, size}, scaleFactor}.

#include <optional>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "core/arguments.h"

namespace shell::core {

struct LogicalRect {
  int x = 0, y = 0, width = 0, height = 0;
};

struct MonitorInfo {
  std::string name;   // the connector or model name; may be empty
  LogicalRect geometry;
  LogicalRect work_area;
  int scale = 1;
};

[[nodiscard]] nlohmann::json physical_size(int width, int height, int scale);
[[nodiscard]] nlohmann::json physical_position(int x, int y, int scale);
[[nodiscard]] nlohmann::json monitor_json(const MonitorInfo& monitor);

// The monitor whose physical area holds the physical point, if any.
[[nodiscard]] std::optional<std::size_t> monitor_at(std::span<const MonitorInfo> monitors, double x, double y);

// Logical sizes and positions from the page, bounded so GTK never sees nonsense.
struct LogicalSize {
  int width = 0, height = 0;
};
struct LogicalPoint {
  int x = 0, y = 0;
};
inline constexpr double largest_extent = 32767;  // what X11 geometry carries
namespace text {
inline constexpr std::string_view unknown_unit = "type must be \"Logical\" or \"Physical\"";
}  // namespace text
// {width, height} >= 1 and {x, y}, in logical pixels unless "type" is "Physical"; `scale` is
// the window's scale factor that turns physical into logical pixels.
[[nodiscard]] Parsed<LogicalSize> size_argument(const nlohmann::json& args, int scale);
[[nodiscard]] Parsed<LogicalPoint> position_argument(const nlohmann::json& args, int scale);
// {x, y} of a physical point (as monitor_from_point takes it).
[[nodiscard]] Parsed<std::pair<double, double>> point_argument(const nlohmann::json& args);

}  // namespace shell::core
