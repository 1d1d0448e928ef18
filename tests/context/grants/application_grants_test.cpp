// The application's grant table, resolved from the catalogues, against the table as read back.

#include "context/grants/application_grants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "context/acl/manifest_map.h"

namespace {

using context::acl::CommandGrant;
using context::acl::GrantContext;
using context::acl::GrantTable;
using context::acl::ScopeValue;

// One row of the expected table: the plugin name as it appears after "plugin:" in a key, and its
// command names.
struct PluginKeys {
  std::string_view plugin;
  std::vector<std::string_view> commands;  // in byte order; "!" after a name: granted twice
};

// The granted keys by plugin, as the read-back table lists them.
const std::vector<PluginKeys> expected_keys = {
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

ScopeValue entry(std::string key, std::string text) {
  ScopeValue::Map map;
  map.emplace(std::move(key), ScopeValue::text(std::move(text)));
  return ScopeValue::map(std::move(map));
}

// Resolves every grant for the window label "main". On failure it reports the error description
// and returns an empty table, so the tests fail on their comparisons.
GrantTable resolved_table() {
  const auto manifests = context::acl::build_manifest_map();
  auto table = context::grants::build_application_grant_table(manifests, "main");
  EXPECT_TRUE(table.has_value()) << table.error().description;
  return table.value_or(GrantTable{});
}

TEST(ApplicationGrants, KeysAndGrantCountsEqualTheReadBackTable) {
  const GrantTable table = resolved_table();

  std::vector<std::string> keys;
  std::vector<std::size_t> counts;
  for (const auto& [plugin, commands] : expected_keys) {
    for (std::string_view command : commands) {
      // command is a copy of the view, so remove_suffix leaves the table untouched. For example,
      // "message!" under dialog becomes "plugin:dialog|message" with count 2.
      const bool twice = command.ends_with('!');
      if (twice) command.remove_suffix(1);
      keys.push_back("plugin:" + std::string(plugin) + "|" + std::string(command));
      counts.push_back(twice ? 2 : 1);
    }
  }
  // 128 keys across the fourteen plugin rows.
  ASSERT_EQ(keys.size(), 128u);

  std::vector<std::string> actual_keys;
  std::vector<std::size_t> actual_counts;
  std::size_t grants = 0;
  for (const auto& [key, list] : table.allowed) {
    actual_keys.push_back(key);
    actual_counts.push_back(list.size());
    grants += list.size();
  }
  // The expected list is in the table's own order, so equality also proves the byte order.
  EXPECT_EQ(actual_keys, keys);
  EXPECT_EQ(actual_counts, counts);
  // Worked: 14 keys carry "!": three each in dialog, fs and window, four in store and one in
  // opener. That gives 128 + 14 = 142 grants.
  EXPECT_EQ(grants, 142u);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

TEST(ApplicationGrants, EveryGrantIsLocalForMainWithOneScopeReference) {
  const GrantTable table = resolved_table();
  for (const auto& [key, list] : table.allowed) {
    for (const CommandGrant& grant : list) {
      // Every grant uses the local context, names only window "main" and no webview. Only opener's
      // open_path refers to a scope, through reference 1.
      EXPECT_EQ(grant.context, GrantContext::local()) << key;
      EXPECT_EQ(grant.windows, std::vector<std::string>{"main"}) << key;
      EXPECT_TRUE(grant.webviews.empty()) << key;
      EXPECT_EQ(grant.scope_ref, key == "plugin:opener|open_path" ? std::optional<std::uint64_t>(1) : std::nullopt)
          << key;
    }
  }
  EXPECT_TRUE(table.denied.empty());
  // No command is denied, and app commands are not gated.
  EXPECT_FALSE(table.app_commands_gated);
}

TEST(ApplicationGrants, ScopesEqualTheReadBackTable) {
  const GrantTable table = resolved_table();

  ASSERT_EQ(table.scopes_by_ref.size(), 1u);
  ASSERT_TRUE(table.scopes_by_ref.contains(1));
  const auto& open_path = table.scopes_by_ref.at(1);
  // The one referenced scope holds the eight path patterns for open_path, compared in order.
  const std::vector<ScopeValue> paths = {
      entry("path", "$APPDATA/**"), entry("path", "$APPCONFIG/**"), entry("path", "$APPCACHE/**"),
      entry("path", "$APPLOCALDATA/**"), entry("path", "$APPLOG/**"), entry("path", "$RESOURCE/**"),
      entry("path", "$HOME/**"), entry("path", "$TEMP/**"),
  };
  EXPECT_EQ(open_path.allow, paths);
  EXPECT_TRUE(open_path.deny.empty());

  // Plugin scopes are kept for each plugin: fs has an entry even though both of its lists are
  // empty, and opener allows the four URL patterns.
  ASSERT_EQ(table.plugin_scopes.size(), 2u);
  ASSERT_TRUE(table.plugin_scopes.contains("fs"));
  EXPECT_TRUE(table.plugin_scopes.at("fs").allow.empty());
  EXPECT_TRUE(table.plugin_scopes.at("fs").deny.empty());
  ASSERT_TRUE(table.plugin_scopes.contains("opener"));
  const std::vector<ScopeValue> urls = {entry("url", "mailto:*"), entry("url", "tel:*"), entry("url", "http://*"),
                                        entry("url", "https://*")};
  EXPECT_EQ(table.plugin_scopes.at("opener").allow, urls);
  EXPECT_TRUE(table.plugin_scopes.at("opener").deny.empty());
}

TEST(ApplicationGrants, CoreDefaultSetReachesEightyEightAllowPermissions) {
  const auto manifests = context::acl::build_manifest_map();
  GrantTable table;
  // The request names window "main", the local context and the single core default set. It is
  // resolved into an empty table, so the table holds only what that set reaches.
  context::grants::GrantRequest grant{{"main"}, {}, GrantContext::local(), {{"core", "default", {}}}};
  ASSERT_TRUE(context::grants::resolve_grant(manifests, grant, table).has_value());
  std::size_t grants = 0;
  std::set<std::string> plugins;
  for (const auto& [key, list] : table.allowed) {
    grants += list.size();
    // "plugin:" is 7 characters long, so for "plugin:window|title" the '|' sits at 13 and
    // substr(7, 6) gives "window".
    plugins.insert(key.substr(7, key.find('|') - 7));
  }
  // 88 grants over 88 keys means each command is granted once. The plugin names are the core:
  // module names without their prefix, and no scope reference is made.
  EXPECT_EQ(grants, 88u);
  EXPECT_EQ(table.allowed.size(), 88u);
  EXPECT_EQ(plugins, (std::set<std::string>{"app", "event", "image", "menu", "path", "resources", "tray", "webview",
                                             "window"}));
  EXPECT_TRUE(table.denied.empty());
  EXPECT_TRUE(table.scopes_by_ref.empty());
}

}  // namespace
