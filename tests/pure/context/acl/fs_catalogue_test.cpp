/*
 * Checks the fs manifest of the built catalogue. The default set, expanded with the test-side
 * reach walker, must allow only the listed app-directory commands and carry no allow scope.
 * Selected permissions must allow or deny exactly their own commands.
 */
#include <gtest/gtest.h>

#include "catalogue_walk.h"
#include "context/acl/manifest_map.h"

namespace context::acl {
namespace {

using testing::allowed_commands;
using testing::reach;
using Strings = std::vector<std::string>;

const Manifest& fs() {
  // The map is built once and kept for every test here, so the reference fs() returns stays valid.
  static const ManifestMap map = build_manifest_map();
  return map.at("fs");
}

TEST(FsCatalogue, DefaultSetExpandsToTheAppDirectoryCommandsOnly) {
  ManifestMap map = build_manifest_map();
  const auto reached = reach(map, "fs", "default");
  EXPECT_EQ(allowed_commands(reached),
            (Strings{"mkdir", "scope-app-index", "read_dir", "read_file", "read_text_file", "read_text_file_lines",
                     "read_text_file_lines_next", "exists", "scope-app-recursive"}));
  // None of the reached permissions may carry an allow scope.
  for (const auto& r : reached) EXPECT_FALSE(r.permission->scope.allow.has_value()) << r.permission->identifier;
  // deny-default is a set, not a permission, and stands for two empty permissions.
  EXPECT_FALSE(fs().permissions.contains("deny-default"));
  EXPECT_EQ(fs().sets.at("deny-default").permissions,
            (Strings{"deny-webview-data-linux", "deny-webview-data-windows"}));
  // Four permissions are reached, and deny-default's first member lands third, so the set was
  // expanded into its members rather than skipped.
  ASSERT_EQ(reached.size(), 4u);
  EXPECT_EQ(reached[2].permission->identifier, "deny-webview-data-linux");
  EXPECT_TRUE(reached[2].permission->commands.deny.empty());
}

TEST(FsCatalogue, WiderAllowsDenyOnlyTheirOwnCommand) {
  const auto& p = fs().permissions;
  EXPECT_EQ(p.at("allow-read-text-file-lines").commands.allow,
            (Strings{"read_text_file_lines", "read_text_file_lines_next"}));
  EXPECT_EQ(p.at("allow-read-text-file-lines-next").commands.allow, Strings{"read_text_file_lines_next"});
  EXPECT_EQ(p.at("allow-write-file").commands.allow, (Strings{"write_file", "open", "write"}));
  EXPECT_EQ(p.at("deny-read-text-file-lines").commands.deny, Strings{"read_text_file_lines"});
  EXPECT_EQ(p.at("deny-write-file").commands.deny, Strings{"write_file"});
  // The bare scope permission allows no command and carries no allow scope.
  EXPECT_TRUE(p.at("scope").commands.allow.empty());
  EXPECT_FALSE(p.at("scope").scope.allow.has_value());
}

}  // namespace
}  // namespace context::acl
