/*
 * Checks RuntimeScope over real files: grants by allow_file and allow_directory (recursive or
 * not), forbids that override grants, listeners told of each change, and concurrent use. The main
 * table plants links and swaps a directory for a link after the grants. It then expects is_allowed
 * to accept only spellings that reach a granted place, with glob characters in grants taken as
 * literal bytes.
 */
#include "fs_scope/runtime_scope.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "file_tree.h"

namespace shell::fs {
namespace {

using namespace std::literals;

// Adds an empty RuntimeScope to the FileTree root; each test grants into it.
class ScopeTree : public testing::FileTree {
 protected:
  RuntimeScope scope;
};

// Every grant comes before the tree is altered, and docs/a.pdf and both temporary names are
// granted while they do not exist yet.
TEST_F(ScopeTree, AttackPathsNeverReachPastWhatWasAllowed) {
  directory("docs");
  directory("secret");
  file("secret/s.txt");
  directory("tree/sub");
  file("tree/sub/deep.txt");
  directory("tree-evil");
  file("tree-evil/x");
  directory("flat/sub");
  file("flat/sub/x");
  directory("glob/starry");
  file("glob/x.pdf");
  file("glob/a.pdf");
  directory("swap");
  file("docs/b.pdf");
  file("docs/c.pdf");

  ASSERT_TRUE(scope.allow_file(at("docs/a.pdf")));
  ASSERT_TRUE(scope.allow_file(at("docs/b.pdf")));
  ASSERT_TRUE(scope.allow_file(at("docs/c.pdf")));
  ASSERT_TRUE(scope.allow_file(at("docs/.a.pdf.parchmint-t.tmp")));
  ASSERT_TRUE(scope.allow_file(at("docs/.a.pdf.parchmint-d.tmp")));
  ASSERT_TRUE(scope.allow_file(at("swap/a.pdf")));
  ASSERT_TRUE(scope.allow_directory(at("tree"), true));
  ASSERT_TRUE(scope.allow_directory(at("flat"), false));
  ASSERT_TRUE(scope.allow_file(at("glob/*.pdf")));
  ASSERT_TRUE(scope.allow_file(at("glob/?.pdf")));
  ASSERT_TRUE(scope.allow_file(at("glob/[ab].pdf")));
  ASSERT_TRUE(scope.allow_directory(at("glob/star*"), true));

  // After the grants: links planted under allowed names and a directory swapped for a link.
  link("docs/.a.pdf.parchmint-t.tmp", at("secret/s.txt"));
  // This link dangles: secret/new.txt is never created, yet the granted name must still fail.
  link("docs/.a.pdf.parchmint-d.tmp", at("secret/new.txt"));
  std::filesystem::remove(at("docs/c.pdf"));
  // docs/c.pdf was granted as a file and is now a link to the secret directory.
  link("docs/c.pdf", at("secret"));
  link("tree/out", at("secret"));
  // swap/a.pdf was granted while swap was a real directory; after this it reaches secret/a.pdf,
  // created just below, and must fail.
  std::filesystem::rename(at("swap"), at("swap-old"));
  link("swap", at("secret"));
  file("secret/a.pdf");

  struct Case {
    std::string path;
    bool allowed;
  };
  const Case cases[] = {
      // what was allowed stays reachable, in any spelling of the same place
      {at("docs/a.pdf"), true},
      {at("docs//a.pdf"), true},
      {at("docs/./a.pdf"), true},
      {at("docs/b.pdf"), true},
      {at("tree"), true},
      {at("tree/sub/deep.txt"), true},
      {at("tree/new/deeper/file"), true},
      {at("flat"), true},
      {at("flat/sub"), true},
      {at("flat/new.txt"), true},
      {at("glob/*.pdf"), true},
      {at("glob/[ab].pdf"), true},
      {at("glob/star*/f"), true},
      // a directory swapped for a link after the grant
      {at("swap/a.pdf"), false},
      {at("swap/s.txt"), false},
      // ".." through an allowed directory, existing or not
      {at("tree/../secret/s.txt"), false},
      {at("tree/../secret/new.txt"), false},
      {at("tree/sub/../../secret/new.txt"), false},
      {at("tree/missing/../../secret/s.txt"), false},
      {at("tree/missing/../sub/x"), false},
      {at("tree/.."), false},
      {at("docs/a.pdf/../../secret/s.txt"), false},
      // links inside an allowed directory that point out of it
      {at("tree/out/s.txt"), false},
      {at("tree/out/new.txt"), false},
      // a temporary's name that is a link to elsewhere, to an existing file or dangling
      {at("docs/.a.pdf.parchmint-t.tmp"), false},
      {at("docs/.a.pdf.parchmint-d.tmp"), false},
      // trailing slashes: an allowed file is no directory, and an allowed link is followed
      {at("docs/b.pdf/"), false},
      {at("docs/b.pdf/x"), false},
      {at("docs/b.pdf/.."), false},
      {at("docs/c.pdf"), false},
      {at("docs/c.pdf/"), false},
      {at("docs/c.pdf/s.txt"), false},
      // repeated separators and dots do not flatten a non-recursive directory
      {at("flat//sub//x"), false},
      {at("flat/.//sub/x"), false},
      {at("/tree/..//secret/s.txt"), false},
      // names that share a prefix with an entry
      {at("tree-evil/x"), false},
      {at("tre"), false},
      {at("docs/a.pdf.bak"), false},
      {at("docs/a.pd"), false},
      {at("docs"), false},
      // glob characters are ordinary bytes
      {at("glob/x.pdf"), false},
      {at("glob/a.pdf"), false},
      {at("glob/starry/f"), false},
      // nothing to match at all
      {"docs/a.pdf", false},
      {"", false},
      {at("docs/a.pdf") + "\0.x"s, false},
  };
  for (const auto& c : cases) EXPECT_EQ(scope.is_allowed(c.path), c.allowed) << c.path;
}

TEST_F(ScopeTree, AnAllowedFileStaysAllowedBeforeAndAfterItExistsUnderEitherName) {
  directory("docs");
  link("alias", at("docs"));
  ASSERT_TRUE(scope.allow_file(at("alias/a.pdf")));
  for (int existing = 0; existing < 2; ++existing) {
    EXPECT_TRUE(scope.is_allowed(at("alias/a.pdf"))) << existing;
    EXPECT_TRUE(scope.is_allowed(at("docs/a.pdf"))) << existing;
    file("docs/a.pdf");
  }
  EXPECT_FALSE(scope.is_allowed(at("docs/b.pdf")));
}

// tree/alias reaches the forbidden directory under another name and is refused, and forbid_file
// blocks a name that never exists.
TEST_F(ScopeTree, ForbiddenEntriesWinOverAllowedOnes) {
  directory("tree/private");
  file("tree/private/a");
  link("tree/alias", at("tree/private"));
  ASSERT_TRUE(scope.allow_directory(at("tree"), true));
  ASSERT_TRUE(scope.forbid_directory(at("tree/private"), true));
  ASSERT_TRUE(scope.forbid_file(at("tree/x.txt")));
  EXPECT_FALSE(scope.is_allowed(at("tree/private")));
  EXPECT_FALSE(scope.is_allowed(at("tree/private/a")));
  EXPECT_FALSE(scope.is_allowed(at("tree/private/new/b")));
  EXPECT_FALSE(scope.is_allowed(at("tree/alias/a")));
  EXPECT_FALSE(scope.is_allowed(at("tree/x.txt")));
  EXPECT_TRUE(scope.is_allowed(at("tree/y.txt")));
}

// The listener calls is_allowed on the same scope while being told of a change, and an allowed
// path must already pass by then.
TEST_F(ScopeTree, ListenersHearEveryAdditionAsSentAndMayUseTheScope) {
  std::vector<std::pair<ScopeChangeKind, std::string>> heard;
  scope.listen([&](const ScopeChange& change) {
    heard.emplace_back(change.kind, change.path);
    EXPECT_TRUE(scope.is_allowed(change.path) || change.kind == ScopeChangeKind::forbidden);
  });
  directory("d");
  ASSERT_TRUE(scope.allow_file(at("d//a.pdf")));
  ASSERT_TRUE(scope.allow_directory(at("d/sub"), false));
  ASSERT_TRUE(scope.forbid_file(at("d/b.pdf")));
  // The three refused grants send nothing to the listener, so they are missing from expected.
  EXPECT_EQ(scope.allow_file("relative.pdf").error(), ScopeError::pattern_not_buildable);
  EXPECT_EQ(scope.allow_file(at("d/a.pdf\0b"s)).error(), ScopeError::pattern_not_buildable);
  EXPECT_EQ(scope.allow_directory("", true).error(), ScopeError::pattern_not_buildable);
  // Paths are heard as sent, so d//a.pdf keeps its double slash.
  const std::vector<std::pair<ScopeChangeKind, std::string>> expected = {
      {ScopeChangeKind::allowed, at("d//a.pdf")},
      {ScopeChangeKind::allowed, at("d/sub")},
      {ScopeChangeKind::forbidden, at("d/b.pdf")},
  };
  EXPECT_EQ(heard, expected);
  // docs aside, d/a.pdf itself is allowed here, so this fails if is_allowed cut the text at the
  // NUL byte.
  EXPECT_FALSE(scope.is_allowed(at("d/a.pdf\0b"s)));
}

// Eight writers grant 200 distinct names each, 1600 in all, while one reader keeps testing;
// afterwards each of the 1600 must pass.
TEST_F(ScopeTree, ConcurrentInsertionsAndTestsLoseNothing) {
  directory("d");
  constexpr int threads = 8;
  constexpr int per_thread = 200;
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) (void)scope.is_allowed(at("d/0-0"));
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < threads; ++t) {
    writers.emplace_back([&, t] {
      for (int i = 0; i < per_thread; ++i) (void)scope.allow_file(at("d/" + std::to_string(t) + "-" + std::to_string(i)));
    });
  }
  for (auto& writer : writers) writer.join();
  // stop is set only after every writer has joined, so the reader runs through all the insertions.
  stop = true;
  reader.join();
  for (int t = 0; t < threads; ++t) {
    for (int i = 0; i < per_thread; ++i) {
      EXPECT_TRUE(scope.is_allowed(at("d/" + std::to_string(t) + "-" + std::to_string(i))));
    }
  }
}

}  // namespace
}  // namespace shell::fs
