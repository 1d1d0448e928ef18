/*
 * Checks the text-only path helpers of shell::core against expected strings. They cover splitting
 * into components, normalizing, joining, resolving against a start directory, and dirname,
 * basename, extname and the absoluteness test.
 */
#include "paths/path_text.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace shell::core {
namespace {

struct TextCase {
  std::string input;
  std::string expected;
};

// Empty parts and "." drop out while ".." stays as a part of its own, and ".b" is an ordinary
// name.
TEST(PathText, ComponentsLeaveOutEmptyPartsAndDots) {
  using Parts = std::vector<std::string_view>;
  EXPECT_EQ(path_components("/a//b/./c/"), (Parts{"a", "b", "c"}));
  EXPECT_EQ(path_components("a/../.b"), (Parts{"a", "..", ".b"}));
  EXPECT_EQ(path_components("/"), Parts{});
  EXPECT_EQ(path_components("./."), Parts{});
  EXPECT_EQ(path_components(""), Parts{});
}

// A trailing slash survives ("./" stays "./"); ".." above the root vanishes for absolute paths but
// is kept for relative ones; names that merely start with dots are ordinary.
TEST(PathText, NormalizeFoldsDotsAndSlashes) {
  const std::vector<TextCase> cases = {
      {"", "."},           {".", "."},          {"./", "./"},          {"/", "/"},
      {"//a//b/", "/a/b/"}, {"/a/./b/../c", "/a/c"}, {"a/..", "."},      {"a/../..", ".."},
      {"../../a", "../../a"}, {"/../a", "/a"},      {"/a/b/../../..", "/"}, {"a/b/c/../../d", "a/d"},
      {"..a/b", "..a/b"},     {"a/.../b", "a/.../b"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_path(c.input), c.expected) << c.input;
}

// Empty parts are skipped before normalizing, so no parts or only empty ones give ".".
TEST(PathText, JoinSkipsEmptyPartsAndNormalizes) {
  EXPECT_EQ(join_paths(std::vector<std::string>{"/a", "b", "../c"}), "/a/c");
  EXPECT_EQ(join_paths(std::vector<std::string>{"a", "", "/b/"}), "a/b/");
  EXPECT_EQ(join_paths(std::vector<std::string>{}), ".");
  EXPECT_EQ(join_paths(std::vector<std::string>{"", ""}), ".");
}

// The last absolute part starts over and the start is used only when no part is absolute; e.g.
// {"a","../b/"} from /cwd gives /cwd/a/../b, then /cwd/b without the trailing slash.
TEST(PathText, ResolveStopsAtTheLastAbsolutePart) {
  EXPECT_EQ(resolve_paths(std::vector<std::string>{"/a", "/b", "c"}, "/cwd"), "/b/c");
  EXPECT_EQ(resolve_paths(std::vector<std::string>{"a", "../b/"}, "/cwd"), "/cwd/b");
  EXPECT_EQ(resolve_paths(std::vector<std::string>{}, "/cwd"), "/cwd");
  EXPECT_EQ(resolve_paths(std::vector<std::string>{"../../.."}, "/cwd"), "/");
  EXPECT_EQ(resolve_paths(std::vector<std::string>{"x", ""}, "/"), "/x");
  EXPECT_EQ(resolve_paths(std::vector<std::string>{"a"}, "rel"), "/rel/a") << "the answer is absolute whatever the start";
  EXPECT_EQ(resolve_paths(std::vector<std::string>{".."}, "rel"), "/");
}

// dirname of "//a//b//" keeps the leading double slash; basename drops a suffix only when
// something is left before it; extname takes from the last dot of the last component, ignoring a
// leading dot.
TEST(PathText, DirnameBasenameExtname) {
  const std::vector<TextCase> dirnames = {{"/a/b", "/a"}, {"a", "."}, {"/", "/"}, {"", "."},
                                          {"a/b/", "a"},  {"/a", "/"}, {"//a//b//", "//a"}};
  for (const auto& c : dirnames) EXPECT_EQ(path_dirname(c.input), c.expected) << c.input;

  const std::vector<TextCase> basenames = {{"/a/b.pdf", "b.pdf"}, {"a/b/", "b"}, {"/", ""}, {"", ""}, {"name", "name"}};
  for (const auto& c : basenames) EXPECT_EQ(path_basename(c.input), c.expected) << c.input;
  EXPECT_EQ(path_basename("/a/b.pdf", ".pdf"), "b");
  EXPECT_EQ(path_basename("/a/.pdf", ".pdf"), ".pdf") << "a suffix that is the whole name stays";
  EXPECT_EQ(path_basename("/a/b.pdf", ".txt"), "b.pdf");

  const std::vector<TextCase> extnames = {{"a.tar.gz", ".gz"}, {".bashrc", ""}, {"a.", "."}, {"a", ""},
                                          {"dir.d/file", ""},  {"..", ""},      {"/x/y.PDF/", ".PDF"}};
  for (const auto& c : extnames) EXPECT_EQ(path_extname(c.input), c.expected) << c.input;

  EXPECT_TRUE(is_absolute_path("/a"));
  EXPECT_FALSE(is_absolute_path("a/b"));
  EXPECT_FALSE(is_absolute_path(""));
}

}  // namespace
}  // namespace shell::core
