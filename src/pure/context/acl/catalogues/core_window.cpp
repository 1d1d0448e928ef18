// Windows and monitors.
#include <array>
#include <string_view>

#include "context/acl/catalogues/catalogue_builder.h"
#include "context/acl/catalogues/catalogues.h"

namespace context::acl::catalogues {
namespace {

using namespace std::string_view_literals;

// The 76 window and monitor commands, in ascending byte order. For instance, "set_max_size" comes
// before "set_maximizable" because '_' sorts below 'i', and "set_size" comes before
// "set_size_constraints".
constexpr std::array commands{
    "available_monitors"sv, "center"sv, "close"sv, "create"sv, "current_monitor"sv, "cursor_position"sv,
    "destroy"sv, "get_all_windows"sv, "hide"sv, "inner_position"sv, "inner_size"sv,
    "internal_toggle_maximize"sv, "is_always_on_top"sv, "is_closable"sv, "is_decorated"sv, "is_enabled"sv,
    "is_focused"sv, "is_fullscreen"sv, "is_maximizable"sv, "is_maximized"sv, "is_minimizable"sv,
    "is_minimized"sv, "is_resizable"sv, "is_visible"sv, "maximize"sv, "minimize"sv, "monitor_from_point"sv,
    "outer_position"sv, "outer_size"sv, "primary_monitor"sv, "request_user_attention"sv, "scale_factor"sv,
    "set_always_on_bottom"sv, "set_always_on_top"sv, "set_background_color"sv, "set_badge_count"sv,
    "set_badge_label"sv, "set_closable"sv, "set_content_protected"sv, "set_cursor_grab"sv,
    "set_cursor_icon"sv, "set_cursor_position"sv, "set_cursor_visible"sv, "set_decorations"sv,
    "set_effects"sv, "set_enabled"sv, "set_focus"sv, "set_focusable"sv, "set_fullscreen"sv, "set_icon"sv,
    "set_ignore_cursor_events"sv, "set_max_size"sv, "set_maximizable"sv, "set_min_size"sv,
    "set_minimizable"sv, "set_overlay_icon"sv, "set_position"sv, "set_progress_bar"sv, "set_resizable"sv,
    "set_shadow"sv, "set_simple_fullscreen"sv, "set_size"sv, "set_size_constraints"sv, "set_skip_taskbar"sv,
    "set_theme"sv, "set_title"sv, "set_title_bar_style"sv, "set_visible_on_all_workspaces"sv, "show"sv,
    "start_dragging"sv, "start_resize_dragging"sv, "theme"sv, "title"sv, "toggle_maximize"sv, "unmaximize"sv,
    "unminimize"sv};

// The 26 default members are queries of window state, monitors, cursor position and theme, plus
// allow-internal-toggle-maximize. No setter, show, hide, close, create or destroy command is among
// them. toggle_maximize stays out while internal_toggle_maximize is in, so the two are granted
// separately.
constexpr std::array default_members{
    "allow-get-all-windows"sv, "allow-scale-factor"sv, "allow-inner-position"sv, "allow-outer-position"sv,
    "allow-inner-size"sv, "allow-outer-size"sv, "allow-is-fullscreen"sv, "allow-is-minimized"sv,
    "allow-is-maximized"sv, "allow-is-focused"sv, "allow-is-decorated"sv, "allow-is-resizable"sv,
    "allow-is-maximizable"sv, "allow-is-minimizable"sv, "allow-is-closable"sv, "allow-is-visible"sv,
    "allow-is-enabled"sv, "allow-title"sv, "allow-current-monitor"sv, "allow-primary-monitor"sv,
    "allow-monitor-from-point"sv, "allow-available-monitors"sv, "allow-cursor-position"sv, "allow-theme"sv,
    "allow-is-always-on-top"sv, "allow-internal-toggle-maximize"sv};

}  // namespace

// The manifest comes entirely from the two lists above. The remaining 50 window commands are
// catalogued with their permissions but are not part of the default set.
Manifest core_window_manifest() { return command_pair_manifest(commands, default_members); }

}  // namespace context::acl::catalogues
