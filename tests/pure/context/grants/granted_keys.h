/*
 * Lists the keys the application is expected to grant and how often, for the grant table and
 * access matrix tests. Each plugin lists its commands in byte order, and a trailing "!" marks a
 * command granted twice. expected_grant_counts flattens this into "plugin:<plugin>|<command>" keys
 * with a count of 1 or 2, in the order the table's map yields. The plugins are in byte order as
 * well, so the flattened list stays sorted.
 */
#pragma once
// The granted keys of the application, as the read-back table lists them: expected data of the tests.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace context::grants::testing {

// One plugin with its command names; the views point at string literals, so they stay valid for
// the whole program.
struct PluginKeys {
  std::string_view plugin;
  std::vector<std::string_view> commands;  // in byte order; "!" after a name: granted twice
};

// The granted keys by plugin, as the read-back table lists them.
inline const std::vector<PluginKeys> expected_keys = {
    {"app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "shell_version", "version"}},
    {"deep-link", {"get_current"}},
    {"dialog", {"ask", "confirm", "message!", "open!", "save!"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"fs",
     {"exists!", "mkdir", "open", "read_dir!", "read_file!", "read_text_file", "read_text_file_lines",
      "read_text_file_lines_next", "scope-app-index", "scope-app-recursive", "write", "write_file"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu",
     {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
      "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
      "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text",
      "text"}},
    {"opener", {"open_path", "open_url!", "reveal_item_in_dir"}},
    {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
    {"resources", {"close"}},
    {"store",
     {"clear", "delete!", "entries", "get!", "get_store", "has", "keys", "length", "load", "reload", "reset", "save!",
      "set!", "values"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
      "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
    {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
    {"window",
     {"available_monitors", "current_monitor", "cursor_position", "get_all_windows", "inner_position!",
      "inner_size!", "internal_toggle_maximize", "is_always_on_top", "is_closable", "is_decorated", "is_enabled",
      "is_focused", "is_fullscreen", "is_maximizable", "is_maximized!", "is_minimizable", "is_minimized",
      "is_resizable", "is_visible", "maximize", "minimize", "monitor_from_point", "outer_position", "outer_size",
      "primary_monitor", "scale_factor", "set_position", "set_size", "theme", "title", "unmaximize"}},
};

// "plugin:<plugin>|<command>" with the number of grants, in table order.
inline std::vector<std::pair<std::string, std::size_t>> expected_grant_counts() {
  // For "open_url!" under "opener" the loop emits "plugin:opener|open_url" with count 2; "close"
  // under "resources" gives "plugin:resources|close" with count 1.
  std::vector<std::pair<std::string, std::size_t>> out;
  for (const auto& [plugin, commands] : expected_keys) {
    for (std::string_view command : commands) {
      const bool twice = command.ends_with('!');
      // Only the local view shrinks; the literal in expected_keys is unchanged.
      if (twice) command.remove_suffix(1);
      out.emplace_back("plugin:" + std::string(plugin) + "|" + std::string(command), twice ? 2 : 1);
    }
  }
  return out;
}

}  // namespace context::grants::testing
