/*
 * Converts between GTK's logical pixels and the physical pixels the page uses. On the way out,
 * logical rectangles are multiplied by the integer scale to make JSON sizes, positions and monitor
 * records. On the way in, sizes and positions are read from the page's arguments, honouring an
 * optional "type" unit, and brought back to logical pixels with rounding.
 */
#include "core/geometry.h"

#include <algorithm>
#include <cmath>

namespace shell::core {

nlohmann::json physical_size(int width, int height, int scale) {
  return {{"width", width * scale}, {"height", height * scale}};
}

nlohmann::json physical_position(int x, int y, int scale) { return {{"x", x * scale}, {"y", y * scale}}; }

nlohmann::json monitor_json(const MonitorInfo& m) {
  return {{"name", m.name},
          {"size", physical_size(m.geometry.width, m.geometry.height, m.scale)},
          {"position", physical_position(m.geometry.x, m.geometry.y, m.scale)},
          {"workArea",
           {{"position", physical_position(m.work_area.x, m.work_area.y, m.scale)},
            {"size", physical_size(m.work_area.width, m.work_area.height, m.scale)}}},
          {"scaleFactor", m.scale}};
}

// Compares in physical pixels. A monitor at logical x 1920 with width 1920 and scale 2 covers
// physical x from 3840 up to, but not including, 7680. A point on a shared edge therefore belongs
// to the monitor that starts there, and the first match in the list wins.
std::optional<std::size_t> monitor_at(std::span<const MonitorInfo> monitors, double x, double y) {
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const auto& m = monitors[i];
    const double left = double(m.geometry.x) * m.scale, top = double(m.geometry.y) * m.scale;
    const double right = left + double(m.geometry.width) * m.scale, bottom = top + double(m.geometry.height) * m.scale;
    if (x >= left && x < right && y >= top && y < bottom) return i;
  }
  return std::nullopt;
}

namespace {

// How many physical pixels make one unit of the page's value: "Logical" (the default) or "Physical".
Parsed<double> units_of(const nlohmann::json& args, int scale) {
  auto type = optional_text_argument(args, "type");
  if (!type) return std::unexpected(type.error());
  // The factor turns the page's number into logical pixels: 1 for Logical and 1/scale for
  // Physical, so 300 physical pixels at scale 2 become 150 logical. A scale of 0 or less is
  // treated as 1.
  if (!*type || **type == "Logical") return 1.0;
  if (**type == "Physical") return 1.0 / (scale > 0 ? scale : 1);
  return std::unexpected(std::string(text::unknown_unit));
}

}  // namespace

Parsed<LogicalSize> size_argument(const nlohmann::json& args, int scale) {
  auto unit = units_of(args, scale);
  if (!unit) return std::unexpected(unit.error());
  // The upper bound is divided by the factor so that the converted value stays within
  // largest_extent: in Physical units at scale 2, width may go up to 65534, which becomes 32767
  // logical.
  auto width = number_argument(args, "width", 1, largest_extent / *unit);
  if (!width) return std::unexpected(width.error());
  auto height = number_argument(args, "height", 1, largest_extent / *unit);
  if (!height) return std::unexpected(height.error());
  // Rounding can bring a small physical size to 0 (width 1 at scale 3 gives 0.33, which rounds to
  // 0), so both sides are raised to at least 1.
  return LogicalSize{std::max(1, static_cast<int>(std::lround(*width * *unit))),
                     std::max(1, static_cast<int>(std::lround(*height * *unit)))};
}

Parsed<LogicalPoint> position_argument(const nlohmann::json& args, int scale) {
  auto unit = units_of(args, scale);
  if (!unit) return std::unexpected(unit.error());
  // Positions may be negative, with the same bound on each side of zero, scaled by the factor just
  // as sizes are.
  auto x = number_argument(args, "x", -largest_extent / *unit, largest_extent / *unit);
  if (!x) return std::unexpected(x.error());
  auto y = number_argument(args, "y", -largest_extent / *unit, largest_extent / *unit);
  if (!y) return std::unexpected(y.error());
  return LogicalPoint{static_cast<int>(std::lround(*x * *unit)), static_cast<int>(std::lround(*y * *unit))};
}

Parsed<std::pair<double, double>> point_argument(const nlohmann::json& args) {
  // Point coordinates stay physical and are not converted; far only bounds them.
  constexpr double far = 1e7;
  auto x = number_argument(args, "x", -far, far);
  if (!x) return std::unexpected(x.error());
  auto y = number_argument(args, "y", -far, far);
  if (!y) return std::unexpected(y.error());
  return std::pair{*x, *y};
}

}  // namespace shell::core
