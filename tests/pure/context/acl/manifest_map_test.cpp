/*
 * Checks the permission catalogue that build_manifest_map returns. Every test shares one map that
 * is built on first use. reach follows a named set in one manifest and yields each permission it
 * arrives at, paired with the key of the manifest holding it; core's default, for example, lands
 * in core:path, core:event and others. allowed_commands collects the commands those permissions
 * allow. The tests pin the shape of sets, the exact counts and order reached from the core and
 * window defaults, that identifiers are scoped to their manifest, and the URL scope of the opener
 * default.
 */
#include "context/acl/manifest_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "catalogue_walk.h"

namespace context::acl {
namespace {

using testing::allowed_commands;
using testing::reach;
using Strings = std::vector<std::string>;

// Kept as a function-local static, so it is built once on the first call and every test reads the
// same map.
const ManifestMap& manifests() {
  static const ManifestMap map = build_manifest_map();
  return map;
}

// Precondition: key is present in the map, because the find result is dereferenced directly.
const Manifest& manifest(std::string_view key) { return manifests().find(key)->second; }

// For every manifest, nothing reachable from its default set may deny a command. A set identifier
// may not also be a permission identifier. Each member of a set must name a permission or another
// set of the same manifest.
TEST(ManifestMap, EveryMemberNamesSomethingAndNoDefaultSetDeniesACommand) {
  for (const auto& [key, m] : manifests()) {
    SCOPED_TRACE(key);
    for (const auto& r : reach(manifests(), key, "default")) {
      EXPECT_TRUE(r.permission->commands.deny.empty()) << r.manifest_key << " " << r.permission->identifier;
    }
    for (const auto& [identifier, set] : m.sets) {
      EXPECT_FALSE(m.permissions.contains(identifier)) << identifier;
      for (const auto& member : set.permissions) {
        EXPECT_TRUE(m.permissions.contains(member) || m.sets.contains(member)) << identifier << " " << member;
      }
    }
  }
}

// The per-module counts sum to 88 (7+4+5+22+8+1+11+4+26). The set of distinct (manifest,
// identifier) pairs must also hold 88, so no permission is reached twice through different sets.
TEST(ManifestMap, CoreDefaultSetReachesEightyEightAllowPermissions) {
  const auto reached = reach(manifests(), "core", "default");
  ASSERT_EQ(reached.size(), 88u);
  std::map<std::string, std::size_t> per_module;
  std::set<std::pair<std::string, std::string>> distinct;
  for (const auto& r : reached) {
    ++per_module[r.manifest_key];
    distinct.emplace(r.manifest_key, r.permission->identifier);
    EXPECT_TRUE(r.permission->identifier.starts_with("allow-"));
  }
  EXPECT_EQ(distinct.size(), 88u);
  const std::map<std::string, std::size_t> expected_per_module = {
      {"core:app", 7},       {"core:event", 4}, {"core:image", 5},   {"core:menu", 22},  {"core:path", 8},
      {"core:resources", 1}, {"core:tray", 11}, {"core:webview", 4}, {"core:window", 26}};
  EXPECT_EQ(per_module, expected_per_module);
  // The first members come from the first module named, in its stored order.
  EXPECT_EQ(reached[0].manifest_key, "core:path");
  EXPECT_EQ(reached[0].permission->identifier, "allow-resolve-directory");
  // core:path contributes 8 entries at indexes 0 through 7, so index 8 is the first entry of the
  // next module, core:event.
  EXPECT_EQ(reached[8].manifest_key, "core:event");

  // count is used because allowed_commands gives a plain list, unsorted here; none of these
  // commands may appear in what core's default allows.
  const auto commands = allowed_commands(reached);
  for (const auto* outside : {"app_hide", "app_show", "default_window_icon", "fetch_data_store_identifiers",
                              "remove_data_store", "set_app_theme", "set_dock_visibility", "print", "create_webview",
                              "maximize", "toggle_maximize"}) {
    EXPECT_EQ(std::ranges::count(commands, outside), 0) << outside;
  }
}

// The expected list is the first allowed command of each allow-is- permission (12) plus 14 named
// commands. That makes 26, matching the 26 entries counted for core:window in the core test.
TEST(ManifestMap, WindowDefaultSetAllowsTheIsCommandsAndFourteenOthers) {
  const auto& window = manifest("core:window");
  Strings expected;
  for (const auto& [identifier, p] : window.permissions) {
    if (identifier.starts_with("allow-is-")) expected.push_back(p.commands.allow.front());
  }
  ASSERT_EQ(expected.size(), 12u);
  for (const auto* other : {"get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size",
                            "outer_size", "title", "current_monitor", "primary_monitor", "monitor_from_point",
                            "available_monitors", "cursor_position", "theme", "internal_toggle_maximize"}) {
    expected.push_back(other);
  }
  auto granted = allowed_commands(reach(manifests(), "core:window", "default"));
  // Both lists are sorted before comparing because reach yields them in set order.
  std::ranges::sort(granted);
  std::ranges::sort(expected);
  EXPECT_EQ(granted, expected);

  std::size_t set_commands = 0;
  for (const auto& [identifier, p] : window.permissions) {
    if (identifier.starts_with("allow-set-")) ++set_commands;
  }
  // core:window has 36 allow-set- permissions, yet no expected command starts with set_, so the
  // default set reaches none of them.
  EXPECT_EQ(set_commands, 36u);
  // default_set is dereferenced, so core:window must have one; its member order is pinned at both
  // ends.
  EXPECT_EQ(window.default_set->permissions.front(), "allow-get-all-windows");
  EXPECT_EQ(window.default_set->permissions.back(), "allow-internal-toggle-maximize");
}

// An identifier names a permission only together with its manifest key: the same text recurs in
// several catalogues, each time over that catalogue's own command.
TEST(ManifestMap, SameIdentifierInSeveralManifests) {
  const std::pair<std::string_view, std::set<std::string>> cases[] = {
      {"allow-new", {"core:image", "core:menu", "core:tray"}},
      {"allow-set-icon", {"core:menu", "core:tray", "core:window"}},
      {"allow-close", {"core:resources", "core:window"}},
      {"allow-set-title", {"core:tray", "core:window"}},
      {"allow-is-enabled", {"core:menu", "core:window"}},
      {"allow-set-enabled", {"core:menu", "core:window"}},
      {"allow-create", {"core:window", "fs"}},
      {"allow-remove", {"core:menu", "fs"}},
      {"allow-size", {"core:image", "fs"}},
      {"allow-get", {"core:menu", "store"}},
      {"allow-open", {"dialog", "fs"}},
      {"allow-save", {"dialog", "store"}},
  };
  for (const auto& [identifier, expected] : cases) {
    std::set<std::string> found;
    for (const auto& [key, m] : manifests()) {
      if (m.permissions.contains(identifier)) found.insert(key);
      // substr(6) drops the six characters of "allow-", so "allow-new" pairs with "deny-new", and
      // each manifest must hold both or neither.
      const std::string twin = "deny-" + std::string(identifier.substr(6));
      EXPECT_EQ(m.permissions.contains(identifier), m.permissions.contains(twin)) << key << " " << twin;
    }
    // found is the set of manifest keys holding the identifier and must equal the listed keys
    // exactly, so another manifest defining the same text fails here.
    EXPECT_EQ(found, expected) << identifier;
  }
}

// Identifiers match only as a whole: a prefix or a part of another identifier names a different
// permission over a different command.
TEST(ManifestMap, IdentifiersCoverOnlyTheirOwnCommand) {
  struct Case {
    std::string_view key, identifier;
    Strings allows;
  };
  const Case cases[] = {
      {"core:menu", "allow-remove", {"remove"}},
      {"core:menu", "allow-remove-at", {"remove_at"}},
      {"core:window", "allow-set-size", {"set_size"}},
      {"core:window", "allow-set-size-constraints", {"set_size_constraints"}},
      {"core:window", "allow-maximize", {"maximize"}},
      {"core:window", "allow-internal-toggle-maximize", {"internal_toggle_maximize"}},
      {"core:window", "allow-set-visible-on-all-workspaces", {"set_visible_on_all_workspaces"}},
      {"core:webview", "allow-set-webview-zoom", {"set_webview_zoom"}},
      {"core:app", "allow-shell-version", {"shell_version"}},
      {"deep-link", "allow-register", {"register"}},
      {"deep-link", "allow-unregister", {"unregister"}},
      {"store", "allow-get", {"get"}},
      {"store", "allow-get-store", {"get_store"}},
      {"store", "allow-reload", {"reload"}},
  };
  for (const auto& c : cases) {
    const auto& permissions = manifest(c.key).permissions;
    auto p = permissions.find(c.identifier);
    ASSERT_NE(p, permissions.end()) << c.key << " " << c.identifier;
    // commands.allow is compared as a whole vector, so allow-remove must allow only remove and
    // never also remove_at.
    EXPECT_EQ(p->second.commands.allow, c.allows) << c.key << " " << c.identifier;
  }
  // "allow-set" is a prefix of many allow-set- identifiers but is no permission itself. The bare
  // "core" manifest has no allow-new, although core:image, core:menu and core:tray do.
  EXPECT_FALSE(manifest("core:window").permissions.contains("allow-set"));
  EXPECT_FALSE(manifest("core").permissions.contains("allow-new"));
}

TEST(ManifestMap, OpenerDefaultUrlsIsUrlScopeWithoutCommands) {
  const auto& opener = manifest("opener");
  // at throws when the identifier is absent, which fails the test.
  const auto& urls = opener.permissions.at("allow-default-urls");
  EXPECT_TRUE(urls.commands.allow.empty());
  EXPECT_TRUE(urls.commands.deny.empty());
  ASSERT_TRUE(urls.scope.allow.has_value());
  auto entries = nlohmann::json::array();
  // Each scope entry is a ScopeValue, converted through to_json_value so the whole array, order
  // included, is compared as JSON.
  for (const auto& v : *urls.scope.allow) entries.push_back(to_json_value(v));
  EXPECT_EQ(entries, nlohmann::json::parse(
                         R"([{"url":"mailto:*"},{"url":"tel:*"},{"url":"http://*"},{"url":"https://*"}])"));

  // Compared without sorting, so the opener default must yield open_url before reveal_item_in_dir.
  EXPECT_EQ(allowed_commands(reach(manifests(), "opener", "default")), (Strings{"open_url", "reveal_item_in_dir"}));
  const auto& open_path = opener.permissions.at("allow-open-path");
  EXPECT_EQ(open_path.commands.allow, Strings{"open_path"});
  // allow-open-path is the opposite shape of allow-default-urls: a command but no allow scope.
  EXPECT_FALSE(open_path.scope.allow.has_value());
}

}  // namespace
}  // namespace context::acl
