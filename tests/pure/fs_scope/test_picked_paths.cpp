// Picked files, folders and links over a real tree: what each adds to the scope, and what stays out.

#include "fs_scope/picked_paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace shell::fs {
namespace {

// The tree holds picks/ for the links, real/ with two files and a nested one, and secret/ with one
// file; scope starts empty and is filled only through the pick functions.
class PickedPaths : public ::testing::Test {
 protected:
  PickedPaths() {
    std::string pattern = (std::filesystem::temp_directory_path() / "parchmint-picked-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = std::filesystem::canonical(pattern).string();
    for (const char* folder : {"picks", "real/deep", "secret"}) std::filesystem::create_directories(at(folder));
    for (const char* file : {"real/target.pdf", "real/sibling.pdf", "real/deep/inner.pdf", "secret/s.pdf"}) {
      std::ofstream(at(file)) << "%PDF";
    }
  }
  ~PickedPaths() override { std::filesystem::remove_all(root_); }

  [[nodiscard]] std::string at(std::string_view relative) const { return root_ + "/" + std::string(relative); }
  void link(std::string_view relative, std::string_view target) const {
    // Unlike FileTree::link, the target is resolved under the root too, so every link is absolute
    // and chain.pdf below is a link to a link.
    ASSERT_EQ(symlink(at(target).c_str(), at(relative).c_str()), 0) << relative;
  }

  RuntimeScope scope;
  std::string root_;
};

// The two-step chain ends at real/target.pdf; only the picked name and that final target pass, not
// the siblings, the folder or another name in picks.
TEST_F(PickedPaths, ALinkToAFileBringsItsTargetAndNothingBesideIt) {
  link("picks/link.pdf", "real/target.pdf");
  link("picks/chain.pdf", "picks/link.pdf");
  ASSERT_TRUE(allow_picked_file(scope, at("picks/chain.pdf")));
  for (const char* reachable : {"picks/chain.pdf", "real/target.pdf"}) EXPECT_TRUE(scope.is_allowed(at(reachable))) << reachable;
  for (const char* unreachable : {"real/sibling.pdf", "real", "real/deep/inner.pdf", "picks/other.pdf"}) {
    EXPECT_FALSE(scope.is_allowed(at(unreachable))) << unreachable;
  }
}

// Both picks succeed, yet neither the link names nor what they name become reachable.
TEST_F(PickedPaths, LinksThatNameNoRegularFileBringNothingMore) {
  link("picks/dangling.pdf", "real/missing.pdf");
  link("picks/folder.pdf", "secret");
  ASSERT_TRUE(allow_picked_file(scope, at("picks/dangling.pdf")));
  ASSERT_TRUE(allow_picked_file(scope, at("picks/folder.pdf")));
  for (const char* unreachable : {"real/missing.pdf", "picks/dangling.pdf", "secret", "secret/s.pdf"}) {
    EXPECT_FALSE(scope.is_allowed(at(unreachable))) << unreachable;
  }
}

// Once the granted name becomes a link to secret/s.pdf it fails, so the check follows what the
// name reaches when tested.
TEST_F(PickedPaths, ALinkSwappedInAfterThePickReachesNothing) {
  ASSERT_TRUE(allow_picked_file(scope, at("real/target.pdf")));
  EXPECT_TRUE(scope.is_allowed(at("real/target.pdf")));
  std::filesystem::remove(at("real/target.pdf"));
  link("real/target.pdf", "secret/s.pdf");
  EXPECT_FALSE(scope.is_allowed(at("real/target.pdf")));
  EXPECT_FALSE(scope.is_allowed(at("secret/s.pdf")));
}

// A folder pick through a link grants the link's subtree and the real one, including later paths,
// but a ".." out of real/ fails.
TEST_F(PickedPaths, AFolderOrALinkToOneBringsEverythingBelowIt) {
  link("picks/tree", "real");
  ASSERT_TRUE(allow_picked_directory(scope, at("picks/tree")));
  for (const char* reachable : {"picks/tree/deep/inner.pdf", "real/deep/inner.pdf", "real/new/later.pdf"}) {
    EXPECT_TRUE(scope.is_allowed(at(reachable))) << reachable;
  }
  EXPECT_FALSE(scope.is_allowed(at("secret/s.pdf")));
  EXPECT_FALSE(scope.is_allowed(at("real/../secret/s.pdf")));
}

// The second path is built with length 6 to carry a NUL byte.
TEST_F(PickedPaths, APathNoPatternCanNameIsRefused) {
  EXPECT_EQ(allow_picked_file(scope, "relative.pdf").error(), ScopeError::pattern_not_buildable);
  EXPECT_EQ(allow_picked_directory(scope, std::string("/tmp\0x", 6)).error(), ScopeError::pattern_not_buildable);
}

}  // namespace
}  // namespace shell::fs
