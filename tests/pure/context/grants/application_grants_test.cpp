// The application's grant table, resolved from the catalogues, against the table as read back.

#include "context/grants/application_grants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "context/acl/manifest_map.h"
#include "granted_keys.h"

namespace {

using context::acl::CommandGrant;
using context::acl::GrantContext;
using context::acl::GrantTable;
using context::acl::ScopeValue;

// Builds a one-entry map from key to text, the shape of each path and url entry in the expected
// scopes.
ScopeValue entry(std::string key, std::string text) {
  ScopeValue::Map map;
  map.emplace(std::move(key), ScopeValue::text(std::move(text)));
  return ScopeValue::map(std::move(map));
}

// Resolves the built-in catalogues for the "main" window; on failure the description is reported
// and an empty table is returned, so later comparisons fail instead of the test crashing.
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
  for (const auto& [key, count] : context::grants::testing::expected_grant_counts()) {
    keys.push_back(key);
    counts.push_back(count);
  }
  // 128 keys, 14 of them granted twice, give 128 + 14 = 142 grants, the total checked below.
  ASSERT_EQ(keys.size(), 128u);
  EXPECT_EQ(std::count(counts.begin(), counts.end(), 2), 14);

  std::vector<std::string> actual_keys;
  std::vector<std::size_t> actual_counts;
  std::size_t grants = 0;
  // The table is walked in its own map order and compared with the expected list as it stands.
  for (const auto& [key, list] : table.allowed) {
    actual_keys.push_back(key);
    actual_counts.push_back(list.size());
    grants += list.size();
  }
  // The expected list is in the table's own order, so equality also proves the byte order.
  EXPECT_EQ(actual_keys, keys);
  EXPECT_EQ(actual_counts, counts);
  EXPECT_EQ(grants, 142u);
  // Sorted expected keys together with equal lists mean the table is in std::string byte order.
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

TEST(ApplicationGrants, EveryGrantIsLocalForMainWithOneScopeReference) {
  const GrantTable table = resolved_table();
  for (const auto& [key, list] : table.allowed) {
    for (const CommandGrant& grant : list) {
      EXPECT_EQ(grant.context, GrantContext::local()) << key;
      EXPECT_EQ(grant.windows, std::vector<std::string>{"main"}) << key;
      EXPECT_TRUE(grant.webviews.empty()) << key;
      // Only open_path carries a scope reference, number 1; every other grant has none.
      EXPECT_EQ(grant.scope_ref, key == "plugin:opener|open_path" ? std::optional<std::uint64_t>(1) : std::nullopt)
          << key;
    }
  }
  EXPECT_TRUE(table.denied.empty());
  EXPECT_FALSE(table.app_commands_gated);
}

TEST(ApplicationGrants, ScopesEqualTheReadBackTable) {
  const GrantTable table = resolved_table();

  // Exactly one numbered scope exists, the one open_path refers to.
  ASSERT_EQ(table.scopes_by_ref.size(), 1u);
  ASSERT_TRUE(table.scopes_by_ref.contains(1));
  const auto& open_path = table.scopes_by_ref.at(1);
  const std::vector<ScopeValue> paths = {
      entry("path", "$APPDATA/**"), entry("path", "$APPCONFIG/**"), entry("path", "$APPCACHE/**"),
      entry("path", "$APPLOCALDATA/**"), entry("path", "$APPLOG/**"), entry("path", "$RESOURCE/**"),
      entry("path", "$HOME/**"), entry("path", "$TEMP/**"),
  };
  EXPECT_EQ(open_path.allow, paths);
  EXPECT_TRUE(open_path.deny.empty());

  // Two plugin scopes exist: fs is present with both lists empty, and opener holds the URL
  // patterns.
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

// Resolves only core:default into an empty table, with no other grants.
TEST(ApplicationGrants, CoreDefaultSetReachesEightyEightAllowPermissions) {
  const auto manifests = context::acl::build_manifest_map();
  GrantTable table;
  // One window label "main", an empty second label list, a local context and the single permission
  // core:default without scope values.
  context::grants::GrantRequest grant{{"main"}, {}, GrantContext::local(), {{"core", "default", {}}}};
  ASSERT_TRUE(context::grants::resolve_grant(manifests, grant, table).has_value());
  std::size_t grants = 0;
  std::set<std::string> plugins;
  for (const auto& [key, list] : table.allowed) {
    grants += list.size();
    // Position 7 skips "plugin:"; for "plugin:window|close" the '|' is at 13, so substr(7, 6)
    // gives "window".
    plugins.insert(key.substr(7, key.find('|') - 7));
  }
  EXPECT_EQ(grants, 88u);
  // As many keys as grants means each command is reached exactly once.
  EXPECT_EQ(table.allowed.size(), 88u);
  // Modules of the core set appear without their "core:" prefix.
  EXPECT_EQ(plugins, (std::set<std::string>{"app", "event", "image", "menu", "path", "resources", "tray", "webview",
                                             "window"}));
  EXPECT_TRUE(table.denied.empty());
  EXPECT_TRUE(table.scopes_by_ref.empty());
}

}  // namespace
