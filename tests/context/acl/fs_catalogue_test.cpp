/*
 * Checks the fs catalogue that build_manifest_map produces. It covers how the permissions split
 * into scope, command and commandless kinds, and what the default set reaches. It also covers the
 * commands each bundle and allow/deny pair names, the path patterns of the scope permissions, and
 * the shape of the directory sets. Most tests read one shared map through fs(); the default-set
 * test walks a map of its own with the reach and allowed_commands helpers.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "catalogue_walk.h"
#include "context/acl/manifest_map.h"

namespace context::acl {
namespace {

using testing::allowed_commands;
using testing::reach;
using Strings = std::vector<std::string>;

// Built on the first call and kept for the rest of the run, so every test reads the same catalogue
// through a reference that stays valid. at throws if there is no "fs" key.
const Manifest& fs() {
  static const ManifestMap map = build_manifest_map();
  return map.at("fs");
}

// Collects each scope entry's path pattern in stored order. Each entry must be a map holding
// exactly one "path" text value: a non-map entry makes std::get throw, and a missing key makes at
// throw. The permission must have scope.allow set, or value() throws.
Strings paths(const Permission& p) {
  Strings out;
  for (const auto& entry : p.scope.allow.value()) {
    const auto& map = std::get<ScopeValue::Map>(entry.value);
    EXPECT_EQ(map.size(), 1u);
    out.push_back(std::get<std::string>(map.at("path").value));
  }
  return out;
}

TEST(FsCatalogue, KindsOfPermissionsAddUp) {
  // The totals add up this way: 136 permissions are 75 with scope entries, 3 commandless and 58
  // naming commands. Of those 58, 50 are the allow/deny pairs counted in the last test, which
  // leaves 8 under other names.
  std::size_t scope_permissions = 0, scope_entries = 0, commandless = 0;
  for (const auto& [identifier, p] : fs().permissions) {
    if (p.scope.allow) {
      ++scope_permissions;
      scope_entries += p.scope.allow->size();
      EXPECT_TRUE(identifier.starts_with("scope-")) << identifier;
    } else if (p.commands.allow.empty() && p.commands.deny.empty()) {
      ++commandless;
    }
  }
  EXPECT_EQ(fs().permissions.size(), 136u);
  EXPECT_EQ(scope_permissions, 75u);
  EXPECT_EQ(scope_entries, 145u);
  EXPECT_EQ(commandless, 3u);  // scope, deny-webview-data-linux, deny-webview-data-windows
  // 151 sets are the 150 directory sets counted further down plus deny-default.
  EXPECT_EQ(fs().sets.size(), 151u);
}

TEST(FsCatalogue, DefaultSetExpandsToTheAppDirectoryCommandsOnly) {
  ManifestMap map = build_manifest_map();
  // Trace: the default set lists create-app-specific-dirs, read-app-specific-dirs-recursive and
  // the set deny-default. The walk expands that set in place, so four permissions come back and
  // index 2 holds its first member.
  const auto reached = reach(map, "fs", "default");
  // "scope-app-index" and "scope-app-recursive" arrive as command strings in the bundles' allow
  // lists, not as scope entries. That is why the loop below finds no scope on any reached
  // permission.
  EXPECT_EQ(allowed_commands(reached),
            (Strings{"mkdir", "scope-app-index", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
                     "read_text_file_lines_next", "exists", "scope-app-recursive"}));
  for (const auto& r : reached) EXPECT_FALSE(r.permission->scope.allow.has_value()) << r.permission->identifier;
  // deny-default is a set, not a permission, and stands for two empty permissions.
  EXPECT_FALSE(fs().permissions.contains("deny-default"));
  EXPECT_EQ(fs().sets.at("deny-default").permissions,
            (Strings{"deny-webview-data-linux", "deny-webview-data-windows"}));
  // ASSERT ends the test before the indexing below if the count differs.
  ASSERT_EQ(reached.size(), 4u);
  EXPECT_EQ(reached[2].permission->identifier, "deny-webview-data-linux");
  EXPECT_TRUE(reached[2].permission->commands.deny.empty());
}

TEST(FsCatalogue, WiderAllowsDenyOnlyTheirOwnCommand) {
  const auto& p = fs().permissions;
  // An allow may cover more commands than its name says, while the matching deny still names only
  // the one command.
  EXPECT_EQ(p.at("allow-read-text-file-lines").commands.allow,
            (Strings{"read_text_file_lines", "read_text_file_lines_next"}));
  EXPECT_EQ(p.at("allow-read-text-file-lines-next").commands.allow, Strings{"read_text_file_lines_next"});
  EXPECT_EQ(p.at("allow-write-file").commands.allow, (Strings{"write_file", "open", "write"}));
  EXPECT_EQ(p.at("deny-read-text-file-lines").commands.deny, Strings{"read_text_file_lines"});
  EXPECT_EQ(p.at("deny-write-file").commands.deny, Strings{"write_file"});
  EXPECT_TRUE(p.at("scope").commands.allow.empty());
  EXPECT_FALSE(p.at("scope").scope.allow.has_value());
}

TEST(FsCatalogue, BundlesListTheirCommandsInOrder) {
  const auto& p = fs().permissions;
  EXPECT_EQ(p.at("create-app-specific-dirs").commands.allow, (Strings{"mkdir", "scope-app-index"}));
  EXPECT_EQ(p.at("read-all").commands.allow,
            (Strings{"read_dir", "read_file", "read", "open", "read_text_file", "read_text_file_lines",
                     "read_text_file_lines_next", "seek", "stat", "lstat", "fstat", "exists", "watch", "unwatch"}));
  EXPECT_EQ(p.at("read-meta").commands.allow, (Strings{"read_dir", "stat", "lstat", "fstat", "exists", "size"}));
  EXPECT_EQ(p.at("write-files").commands.allow,
            (Strings{"create", "copy_file", "remove", "rename", "truncate", "ftruncate", "write", "write_file",
                     "write_text_file"}));
  // Bundles only allow: none of them denies a command or carries scope entries.
  for (const auto* bundle : {"read-all", "read-dirs", "read-files", "read-meta", "write-all", "write-files"}) {
    EXPECT_TRUE(p.at(bundle).commands.deny.empty()) << bundle;
    EXPECT_FALSE(p.at(bundle).scope.allow.has_value()) << bundle;
  }
}

TEST(FsCatalogue, ScopePermissionPatterns) {
  const auto& p = fs().permissions;
  const std::pair<std::string_view, Strings> cases[] = {
      {"scope-home", {"$HOME", "$HOME/*"}},
      {"scope-appcache-index", {"$APPCACHE"}},
      {"scope-appconfig-index", {"$APPCONFIG"}},
      {"scope-download-recursive", {"$DOWNLOAD", "$DOWNLOAD/**"}},
      {"scope-app-index", {"$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG"}},
      {"scope-app",
       {"$APPCONFIG", "$APPCONFIG/*", "$APPDATA", "$APPDATA/*", "$APPLOCALDATA", "$APPLOCALDATA/*", "$APPCACHE",
        "$APPCACHE/*", "$APPLOG", "$APPLOG/*"}},
      {"scope-app-recursive",
       {"$APPCONFIG", "$APPCONFIG/**", "$APPDATA", "$APPDATA/**", "$APPLOCALDATA", "$APPLOCALDATA/**", "$APPCACHE",
        "$APPCACHE/**", "$APPLOG", "$APPLOG/**"}},
      {"scope-template-recursive", {"$TEMPLATE", "$TEMPLATE/**"}},
      {"scope-exe", {"$EXE", "$EXE/*"}},
  };
  for (const auto& [identifier, expected] : cases) {
    const auto& permission = p.at(std::string(identifier));
    EXPECT_EQ(paths(permission), expected) << identifier;
    EXPECT_TRUE(permission.commands.allow.empty() && permission.commands.deny.empty()) << identifier;
  }
}

TEST(FsCatalogue, DirectorySetsPairABundleWithAScope) {
  const auto& sets = fs().sets;
  const std::pair<std::string_view, Strings> cases[] = {
      {"allow-home-meta", {"read-meta", "scope-home-index"}},
      {"allow-app-meta-recursive", {"read-meta", "scope-app-recursive"}},
      {"allow-document-read", {"read-all", "scope-document"}},
      {"allow-temp-read-recursive", {"read-all", "scope-temp-recursive"}},
      {"allow-appdata-write", {"write-all", "scope-appdata"}},
      {"allow-video-write-recursive", {"write-all", "scope-video-recursive"}},
  };
  for (const auto& [identifier, members] : cases) {
    EXPECT_EQ(sets.at(std::string(identifier)).permissions, members) << identifier;
  }

  std::size_t directory_sets = 0;
  for (const auto& [identifier, set] : sets) {
    if (identifier == "deny-default") continue;
    ++directory_sets;
    // The ASSERT keeps set.permissions[1] from indexing past a shorter list. The second member
    // must be a scope permission; at throws if it names no permission at all.
    ASSERT_EQ(set.permissions.size(), 2u) << identifier;
    for (const auto* unnamed : {"read-dirs", "read-files", "write-files"}) EXPECT_NE(set.permissions[0], unnamed);
    EXPECT_TRUE(fs().permissions.at(set.permissions[1]).scope.allow.has_value()) << identifier;
  }
  EXPECT_EQ(directory_sets, 150u);
}

TEST(FsCatalogue, EveryCommandHasBothPairPermissions) {
  const Strings commands = {"copy_file", "create", "exists", "fstat", "ftruncate", "lstat", "mkdir", "open", "read",
                            "read_dir", "read_file", "read_text_file", "read_text_file_lines",
                            "read_text_file_lines_next", "remove", "rename", "seek", "size", "stat", "truncate",
                            "unwatch", "watch", "write", "write_file", "write_text_file"};
  std::size_t pairs = 0;
  for (const auto& [identifier, p] : fs().permissions) {
    // Every "allow-" or "deny-" identifier counts except the two commandless deny-webview-data
    // ones: 25 commands times two gives 50.
    const bool pair_member = identifier.starts_with("allow-") || identifier.starts_with("deny-");
    if (pair_member && !identifier.starts_with("deny-webview-")) ++pairs;
  }
  EXPECT_EQ(pairs, 50u);
  for (const auto& command : commands) {
    std::string id = command;
    // For example, "read_text_file_lines" becomes "read-text-file-lines". at on the deny
    // identifier throws if it is missing, so that lookup also proves the deny exists.
    std::ranges::replace(id, '_', '-');
    EXPECT_TRUE(fs().permissions.contains("allow-" + id)) << command;
    EXPECT_EQ(fs().permissions.at("deny-" + id).commands.deny, Strings{command});
  }
}

}  // namespace
}  // namespace context::acl
