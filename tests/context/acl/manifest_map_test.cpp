/*
 * Checks the whole map from build_manifest_map: its sixteen keys in byte order, the counts for
 * each catalogue, which record fields are filled, and the rule tying each allow-/deny- identifier
 * to one command. It also checks what default sets reach, and that identifiers recur across
 * catalogues but match only whole. All tests read one static map through manifests() and
 * manifest(). The walks come from reach and allowed_commands, whose records expose manifest_key
 * and permission.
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

// Built on the first call and kept for the rest of the run, so each test sees the same map.
const ManifestMap& manifests() {
  static const ManifestMap map = build_manifest_map();
  return map;
}

// The key must be one of the sixteen catalogue keys, because the find result is dereferenced
// without a comparison against end.
const Manifest& manifest(std::string_view key) { return manifests().find(key)->second; }

// The command an identifier stands for under the identifier rule: drop the prefix, "-" back to "_".
std::string command_of(std::string_view identifier, std::string_view prefix) {
  // Only the prefix length is used; the identifier is not checked to start with it. Example:
  // "allow-shell-version" with "allow-" gives "shell-version", then "shell_version".
  std::string command(identifier.substr(prefix.size()));
  std::ranges::replace(command, '-', '_');
  return command;
}

TEST(ManifestMap, HoldsTheSixteenCataloguesInByteOrder) {
  Strings keys;
  // Byte order puts "core" before "core:app", because a prefix sorts first, and puts every "core:"
  // key before "deep-link".
  for (const auto& [key, m] : manifests()) keys.push_back(key);
  EXPECT_EQ(keys, (Strings{"core", "core:app", "core:event", "core:image", "core:menu", "core:path", "core:resources",
                           "core:tray", "core:webview", "core:window", "deep-link", "dialog", "fs", "log", "opener",
                           "store"}));
}

TEST(ManifestMap, CountsPerCatalogue) {
  struct Row {
    std::string_view key;
    std::size_t permissions, default_members, sets;
  };
  // The columns are permission count, default-set member count and set count. core has no
  // permissions, yet its default set has nine members, the module default sets. fs is the only
  // catalogue with named sets.
  const Row rows[] = {
      {"core", 0, 9, 0},         {"core:app", 28, 7, 0},       {"core:event", 8, 4, 0},
      {"core:image", 10, 5, 0},  {"core:menu", 44, 22, 0},     {"core:path", 16, 8, 0},
      {"core:resources", 2, 1, 0}, {"core:tray", 22, 11, 0},   {"core:webview", 36, 4, 0},
      {"core:window", 152, 26, 0}, {"deep-link", 8, 1, 0},     {"dialog", 10, 5, 0},
      {"fs", 136, 3, 151},       {"log", 2, 1, 0},             {"opener", 7, 3, 0},
      {"store", 28, 14, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    const auto& m = manifest(row.key);
    EXPECT_EQ(m.permissions.size(), row.permissions);
    // The ASSERT means the default_set dereferences below never run on an empty optional.
    ASSERT_TRUE(m.default_set.has_value());
    EXPECT_EQ(m.default_set->permissions.size(), row.default_members);
    EXPECT_EQ(m.sets.size(), row.sets);
  }
}

TEST(ManifestMap, RecordFieldsPresentOrAbsentAsCatalogued) {
  for (const auto& [key, m] : manifests()) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(m.scope_schema.has_value());
    EXPECT_EQ(m.default_set->identifier, "default");
    EXPECT_EQ(m.default_set->description, "");
    for (const auto& [identifier, set] : m.sets) {
      EXPECT_EQ(set.identifier, identifier);
      EXPECT_EQ(set.description, "");
    }
    for (const auto& [identifier, p] : m.permissions) {
      SCOPED_TRACE(identifier);
      EXPECT_EQ(p.identifier, identifier);
      EXPECT_FALSE(p.description.has_value());
      EXPECT_FALSE(p.platforms.has_value());
      EXPECT_FALSE(p.version.has_value());
      EXPECT_FALSE(p.scope.deny.has_value());
      EXPECT_TRUE(p.commands.allow.empty() || p.commands.deny.empty());
      // Only permissions that name no command carry scope entries.
      if (p.scope.allow) {
        EXPECT_TRUE(p.commands.allow.empty() && p.commands.deny.empty());
      }
    }
  }
}

// Every "allow-X" allows and every "deny-X" denies the command X maps back to, and nothing more; the
// catalogued exceptions are the fs sets and two wider fs permissions, and the opener's URL scope.
TEST(ManifestMap, IdentifierRuleHoldsForEverySingleCommandPermission) {
  // Keyed by catalogue and identifier, so an identifier exempted in one catalogue is still checked
  // in every other.
  const std::set<std::pair<std::string_view, std::string_view>> exceptions = {
      {"fs", "allow-read-text-file-lines"}, {"fs", "allow-write-file"}, {"opener", "allow-default-urls"},
      {"fs", "deny-webview-data-linux"},    {"fs", "deny-webview-data-windows"}};
  // Worked: 36 is log's 2, plus opener's 7 less allow-default-urls, plus store's 28. 48 is the 50
  // fs pair permissions less the two wider allows. Each term matches its catalogue's full count,
  // so every core module, window, deep-link and dialog permission carries one of the two prefixes.
  std::size_t checked = 0;
  for (const auto& [key, m] : manifests()) {
    for (const auto& [identifier, p] : m.permissions) {
      if (exceptions.contains({key, identifier})) continue;
      SCOPED_TRACE(key + " " + identifier);
      if (identifier.starts_with("allow-")) {
        EXPECT_EQ(p.commands.allow, Strings{command_of(identifier, "allow-")});
        EXPECT_TRUE(p.commands.deny.empty());
        // substr(6) drops "allow-", so "allow-get" needs a "deny-get" in the same catalogue; the
        // deny branch drops 5 characters.
        EXPECT_TRUE(m.permissions.contains("deny-" + identifier.substr(6)));
        ++checked;
      } else if (identifier.starts_with("deny-")) {
        EXPECT_TRUE(p.commands.allow.empty());
        EXPECT_EQ(p.commands.deny, Strings{command_of(identifier, "deny-")});
        EXPECT_TRUE(m.permissions.contains("allow-" + identifier.substr(5)));
        ++checked;
      } else {
        // Identifiers with neither prefix, such as bundles and scope-* permissions, may appear
        // only in fs.
        EXPECT_EQ(key, "fs");
      }
    }
  }
  // 166 core modules, 152 window, 18 deep-link and dialog, 48 of the fs pairs, 36 log/opener/store.
  EXPECT_EQ(checked, 166u + 152 + 18 + 48 + 36);
}

TEST(ManifestMap, EveryMemberNamesSomethingAndNoDefaultSetDeniesACommand) {
  for (const auto& [key, m] : manifests()) {
    SCOPED_TRACE(key);
    // Everything a default set reaches, through nested sets and other catalogues, must only allow.
    // For fs this holds because the deny-default members deny nothing.
    for (const auto& r : reach(manifests(), key, "default")) {
      EXPECT_TRUE(r.permission->commands.deny.empty()) << r.manifest_key << " " << r.permission->identifier;
    }
    for (const auto& [identifier, set] : m.sets) {
      // A set's name must not match a permission's. Each member must name a permission or a set in
      // the same catalogue; members of default sets are not checked here.
      EXPECT_FALSE(m.permissions.contains(identifier)) << identifier;
      for (const auto& member : set.permissions) {
        EXPECT_TRUE(m.permissions.contains(member) || m.sets.contains(member)) << identifier << " " << member;
      }
    }
  }
}

TEST(ManifestMap, CoreDefaultSetReachesEightyEightAllowPermissions) {
  const auto reached = reach(manifests(), "core", "default");
  // Worked: 88 = 7 + 4 + 5 + 22 + 8 + 1 + 11 + 4 + 26, the nine module default sizes from
  // CountsPerCatalogue. The distinct check shows that nothing is reached twice.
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
  // core:path's default set has 8 members, so indexes 0 to 7 belong to path and index 8 starts
  // core:event, the second module named.
  EXPECT_EQ(reached[8].manifest_key, "core:event");

  const auto commands = allowed_commands(reached);
  for (const auto* outside : {"app_hide", "app_show", "default_window_icon", "fetch_data_store_identifiers",
                              "remove_data_store", "set_app_theme", "set_dock_visibility", "print", "create_webview",
                              "maximize", "toggle_maximize"}) {
    EXPECT_EQ(std::ranges::count(commands, outside), 0) << outside;
  }
}

TEST(ManifestMap, WindowDefaultSetAllowsTheIsCommandsAndFourteenOthers) {
  const auto& window = manifest("core:window");
  Strings expected;
  for (const auto& [identifier, p] : window.permissions) {
    // Each allow-is- permission gives its one allowed command. 12 of these plus the 14 listed make
    // 26, the size of core:window's default set.
    if (identifier.starts_with("allow-is-")) expected.push_back(p.commands.allow.front());
  }
  ASSERT_EQ(expected.size(), 12u);
  for (const auto* other : {"get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size",
                            "outer_size", "title", "current_monitor", "primary_monitor", "monitor_from_point",
                            "available_monitors", "cursor_position", "theme", "internal_toggle_maximize"}) {
    expected.push_back(other);
  }
  auto granted = allowed_commands(reach(manifests(), "core:window", "default"));
  // Both sides are sorted because the walk follows the default set's stored order while expected
  // is built in map order.
  std::ranges::sort(granted);
  std::ranges::sort(expected);
  EXPECT_EQ(granted, expected);

  std::size_t set_commands = 0;
  for (const auto& [identifier, p] : window.permissions) {
    if (identifier.starts_with("allow-set-")) ++set_commands;
  }
  // None of these 36 set commands is granted, since expected holds no set_ command.
  EXPECT_EQ(set_commands, 36u);
  EXPECT_EQ(window.default_set->permissions.front(), "allow-get-all-windows");
  EXPECT_EQ(window.default_set->permissions.back(), "allow-internal-toggle-maximize");
}

TEST(ManifestMap, DefaultSetsKeepTheirStoredOrder) {
  // Members are compared in stored order, not sorted order: core:app lists allow-version before
  // allow-name, and fs puts the set deny-default after two permissions.
  const std::pair<std::string_view, Strings> cases[] = {
      {"core",
       {"core:path:default", "core:event:default", "core:window:default", "core:webview:default", "core:app:default",
        "core:image:default", "core:resources:default", "core:menu:default", "core:tray:default"}},
      {"core:app",
       {"allow-version", "allow-name", "allow-shell-version", "allow-identifier", "allow-bundle-type",
        "allow-register-listener", "allow-remove-listener"}},
      {"core:event", {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}},
      {"core:webview",
       {"allow-get-all-webviews", "allow-webview-position", "allow-webview-size", "allow-internal-toggle-devtools"}},
      {"deep-link", {"allow-get-current"}},
      {"dialog", {"allow-ask", "allow-confirm", "allow-message", "allow-save", "allow-open"}},
      {"fs", {"create-app-specific-dirs", "read-app-specific-dirs-recursive", "deny-default"}},
      {"log", {"allow-log"}},
      {"opener", {"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"}},
      {"store",
       {"allow-load", "allow-get-store", "allow-set", "allow-get", "allow-has", "allow-delete", "allow-clear",
        "allow-reset", "allow-keys", "allow-values", "allow-entries", "allow-length", "allow-reload", "allow-save"}},
  };
  for (const auto& [key, members] : cases) EXPECT_EQ(manifest(key).default_set->permissions, members) << key;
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
      // In each catalogue, the allow identifier and its deny twin are both present or both absent.
      const std::string twin = "deny-" + std::string(identifier.substr(6));
      EXPECT_EQ(m.permissions.contains(identifier), m.permissions.contains(twin)) << key << " " << twin;
    }
    // found must equal the listed catalogues exactly, so an extra catalogue also fails.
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
    EXPECT_EQ(p->second.commands.allow, c.allows) << c.key << " " << c.identifier;
  }
  // Many core:window identifiers begin with "allow-set-", yet the bare prefix names no permission.
  EXPECT_FALSE(manifest("core:window").permissions.contains("allow-set"));
  // core holds no permissions of its own, even though three of its modules each have allow-new.
  EXPECT_FALSE(manifest("core").permissions.contains("allow-new"));
}

TEST(ManifestMap, OpenerDefaultUrlsIsUrlScopeWithoutCommands) {
  const auto& opener = manifest("opener");
  const auto& urls = opener.permissions.at("allow-default-urls");
  EXPECT_TRUE(urls.commands.allow.empty());
  EXPECT_TRUE(urls.commands.deny.empty());
  ASSERT_TRUE(urls.scope.allow.has_value());
  auto entries = nlohmann::json::array();
  // Each entry is turned into JSON in order, so the order and the "url" key are compared against
  // the literal.
  for (const auto& v : *urls.scope.allow) entries.push_back(to_json_value(v));
  EXPECT_EQ(entries, nlohmann::json::parse(
                         R"([{"url":"mailto:*"},{"url":"tel:*"},{"url":"http://*"},{"url":"https://*"}])"));

  // allow-default-urls is in the default set but adds no command, so only two come back.
  // allow-open-path is outside the default set and has no scope entries.
  EXPECT_EQ(allowed_commands(reach(manifests(), "opener", "default")), (Strings{"open_url", "reveal_item_in_dir"}));
  const auto& open_path = opener.permissions.at("allow-open-path");
  EXPECT_EQ(open_path.commands.allow, Strings{"open_path"});
  EXPECT_FALSE(open_path.scope.allow.has_value());
}

}  // namespace
}  // namespace context::acl
