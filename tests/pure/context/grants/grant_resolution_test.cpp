// The four rules of resolution on a small catalogue built for the purpose.

#include "context/grants/grant_resolution.h"

#include <gtest/gtest.h>

namespace {

using namespace context::acl;
using context::grants::GrantRequest;
using context::grants::NamedPermission;
using context::grants::resolve_grant;

// A permission that lists command texts only, with an optional deny list.
Permission command_permission(std::string id, std::vector<std::string> allow, std::vector<std::string> deny = {}) {
  Permission p;
  p.identifier = std::move(id);
  p.commands.allow = std::move(allow);
  p.commands.deny = std::move(deny);
  return p;
}

// A permission that carries scope values and no commands.
Permission scope_permission(std::string id, ScopeValueList allow, ScopeValueList deny) {
  Permission p;
  p.identifier = std::move(id);
  p.scope.allow = std::move(allow);
  p.scope.deny = std::move(deny);
  return p;
}

// Keyed by identifier; emplace keeps the existing entry if an identifier repeats.
void add(Manifest& m, Permission p) { m.permissions.emplace(p.identifier, std::move(p)); }

// "core" names "core:win:default"; "files" has a set that nests another set and a scope-only permission.
ManifestMap fixture() {
  ManifestMap map;
  // operator[] creates each manifest on first use.
  Manifest& core = map["core"];
  // The core default set names a permission of another manifest by that manifest's key plus the
  // identifier.
  core.default_set = PermissionSet{"default", "", {"core:win:default"}};

  Manifest& win = map["core:win"];
  add(win, command_permission("allow-close", {"close"}));
  add(win, command_permission("allow-show", {"show"}));
  add(win, command_permission("deny-hide", {}, {"hide"}));
  win.default_set = PermissionSet{"default", "", {"allow-close", "allow-show"}};

  Manifest& files = map["files"];
  add(files, command_permission("allow-read", {"read", "stat"}));
  add(files, command_permission("allow-write", {"write"}));
  add(files, scope_permission("scope-home", {ScopeValue::text("$HOME/**")}, {ScopeValue::text("$HOME/.ssh/**")}));
  add(files, scope_permission("scope-none", {}, {}));
  files.sets.emplace("inner", PermissionSet{"inner", "", {"allow-read", "scope-home"}});
  // outer names inner and also allow-read directly, so read and stat are reached twice through the
  // files default set.
  files.sets.emplace("outer", PermissionSet{"outer", "", {"inner", "allow-write", "allow-read"}});
  // A set that names itself, to reach the nesting limit.
  files.sets.emplace("loop", PermissionSet{"loop", "", {"loop"}});
  files.default_set = PermissionSet{"default", "", {"outer"}};
  return map;
}

GrantRequest request(std::vector<NamedPermission> names) {
  // Every request uses window "main", the pattern "view-*", a local context and the given names.
  return {{"main"}, {"view-*"}, GrantContext::local(), std::move(names)};
}

TEST(GrantResolution, SetsRecurseAndEachCommandTextAddsOneGrant) {
  const ManifestMap map = fixture();
  GrantTable table;
  ASSERT_TRUE(resolve_grant(map, request({{"core", "default", {}}, {"files", "default", {}}}), table));

  // A grant with the request's context and labels and no scope reference.
  const CommandGrant plain{GrantContext::local(), {"main"}, {"view-*"}, std::nullopt};
  const std::map<CommandKey, GrantList, std::less<>> expected = {
      {"plugin:files|read", {plain, plain}},  // reached through "inner" and again through "outer"
      {"plugin:files|stat", {plain, plain}},
      {"plugin:files|write", {plain}},
      {"plugin:win|close", {plain}},  // a core module is called without its "core:" prefix
      {"plugin:win|show", {plain}},
  };
  // The map orders its keys with std::less<>, so the expected order is by bytes.
  EXPECT_EQ(table.allowed, expected);
  EXPECT_TRUE(table.denied.empty());
  EXPECT_TRUE(table.scopes_by_ref.empty());
  // The scope-only permission feeds the plugin scope, in grant order.
  ASSERT_EQ(table.plugin_scopes.size(), 1u);
  // scope-home is reached once, through inner, so each list holds one value.
  EXPECT_EQ(table.plugin_scopes.at("files"),
            (ScopeLists{{ScopeValue::text("$HOME/**")}, {ScopeValue::text("$HOME/.ssh/**")}}));
}

TEST(GrantResolution, DeniedCommandsGoToDenied) {
  GrantTable table;
  // deny-hide has only a deny list, so nothing is allowed.
  ASSERT_TRUE(resolve_grant(fixture(), request({{"core:win", "deny-hide", {}}}), table));
  EXPECT_TRUE(table.allowed.empty());
  ASSERT_EQ(table.denied.size(), 1u);
  // The denied key drops the "core:" prefix of "core:win" just as allowed keys do.
  EXPECT_EQ(table.denied.begin()->first, "plugin:win|hide");
}

TEST(GrantResolution, GivenScopeValuesBecomeNumberedCommandScopes) {
  // Only the allow list of first and the deny list of second hold a value, so the two scopes
  // differ.
  const ScopeLists first{{ScopeValue::text("a")}, {}};
  const ScopeLists second{{}, {ScopeValue::text("b")}};
  GrantTable table;
  ASSERT_TRUE(resolve_grant(fixture(), request({{"files", "allow-read", first}, {"files", "allow-write", second}}),
                            table));
  // allow-read names two commands, and both of its grants share reference 1 from the one given
  // scope.
  EXPECT_EQ(table.allowed.at("plugin:files|read").front().scope_ref, 1u);
  EXPECT_EQ(table.allowed.at("plugin:files|stat").front().scope_ref, 1u);
  EXPECT_EQ(table.allowed.at("plugin:files|write").front().scope_ref, 2u);
  EXPECT_EQ(table.scopes_by_ref, (std::map<std::uint64_t, ScopeLists>{{1, first}, {2, second}}));

  // A later grant numbers on from the table's highest reference.
  ASSERT_TRUE(resolve_grant(fixture(), request({{"files", "allow-read", first}}), table));
  // back() is the grant just added; front() still holds reference 1.
  EXPECT_EQ(table.allowed.at("plugin:files|read").back().scope_ref, 3u);
}

TEST(GrantResolution, ScopeOnlyPermissionMakesThePluginEntryEvenWhenEmpty) {
  GrantTable table;
  ASSERT_TRUE(resolve_grant(fixture(), request({{"files", "scope-none", {}}}), table));
  ASSERT_TRUE(table.plugin_scopes.contains("files"));
  // The entry exists with both lists empty, though scope-none gave no values.
  EXPECT_EQ(table.plugin_scopes.at("files"), ScopeLists{});
  EXPECT_TRUE(table.allowed.empty());
}

TEST(GrantResolution, NamesThatDoNotResolveFailAndLeaveTheTableAsItWas) {
  const std::vector<std::pair<NamedPermission, std::string>> cases = {
      {{"nowhere", "default", {}}, "no manifest for nowhere:default"},
      {{"files", "allow-delete", {}}, "unknown permission files:allow-delete"},
      {{"files", "Allow-Read", {}}, "unknown permission files:Allow-Read"},  // identifiers match only whole
      {{"files", "allow-rea", {}}, "unknown permission files:allow-rea"},
      {{"files", "loop", {}}, "permission sets nest too deeply at files:loop"},
  };
  for (const auto& [name, description] : cases) {
    GrantTable table;
    // The table first holds allow-write, so any change would show against a non-empty table.
    ASSERT_TRUE(resolve_grant(fixture(), request({{"files", "allow-write", {}}}), table));
    const GrantTable before = table;
    // allow-read resolves before the bad name; equal tables afterwards show its grants were not
    // kept.
    const auto resolved = resolve_grant(fixture(), request({{"files", "allow-read", {}}, name}), table);
    ASSERT_FALSE(resolved.has_value()) << description;
    // The description joins the manifest and the identifier with a colon.
    EXPECT_EQ(resolved.error().description, description);
    EXPECT_EQ(table, before) << description;
  }
}

}  // namespace
