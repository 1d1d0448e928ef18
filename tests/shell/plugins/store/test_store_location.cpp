/*
 * Tests locate_store, which folds a page's path, relative or absolute, into folders and a name
 * below the app's data directory. It refuses paths that leave that directory, are empty or hold a
 * NUL, have an over-long name, are too deep, or are too long before or after folding.
 */
#include <gtest/gtest.h>

#include "plugins/store/store_location.h"
#include "plugins/store/texts.h"

namespace shell::store {
namespace {

// A fixed text; locate_store is given it as the data directory.
constexpr std::string_view data = "/home/u/.local/share/app.id";

TEST(StoreLocation, FoldsThePagesPathBelowTheDataDirectory) {
  struct Case {
    std::string page_path;
    std::string relative;
  };
  for (const Case& c : std::vector<Case>{
           {"settings.json", "settings.json"},
           {"./settings.json", "settings.json"},
           {"a//b/./c.json", "a/b/c.json"},
           {"a/../b.json", "b.json"},
           {"/home/u/.local/share/app.id/x/y.json", "x/y.json"},
           {"/home/u/.local/share/other/../app.id/z.json", "z.json"},
       }) {
    auto location = locate_store(c.page_path, data);
    ASSERT_TRUE(location) << c.page_path << ": " << location.error();
    EXPECT_EQ(location->relative(), c.relative) << c.page_path;
    // full is always the data directory, a slash, then relative.
    EXPECT_EQ(location->full(), std::string(data) + "/" + c.relative) << c.page_path;
  }
  auto nested = locate_store("a/b/c.json", data);
  ASSERT_TRUE(nested);
  // The folders and the final name are kept apart.
  EXPECT_EQ(nested->folders, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(nested->name, "c.json");
}

TEST(StoreLocation, RefusesPathsThatLeaveTheDataDirectory) {
  std::string outside(text::outside_data_directory);
  struct Case {
    std::string page_path;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {"../x.json", outside + "../x.json"},
           {"a/../../x.json", outside + "a/../../x.json"},
           {"/etc/passwd", outside + "/etc/passwd"},
           {"/home/u/.local/share/app.idx/s.json", outside + "/home/u/.local/share/app.idx/s.json"},
           {"/home/u/.local/share/app.id", outside + "/home/u/.local/share/app.id"},
           {"/home/u/.local/share/app.id/a/../../x.json", outside + "/home/u/.local/share/app.id/a/../../x.json"},
           {".", outside + "."},
           {"a/..", outside + "a/.."},
           {"", std::string(text::empty_path)},
           {std::string("a\0b", 3), std::string(text::empty_path)},
           {std::string(251, 'n'), std::string(text::name_too_long) + std::string(251, 'n')},
       }) {
    // Errors quote the page's own text, not the folded path. app.idx is refused because the prefix
    // must match whole names, and the data directory itself leaves no file name.
    EXPECT_EQ(locate_store(c.page_path, data), std::unexpected(c.error)) << c.page_path;
  }
  // The temporary adds a dot and ".tmp", 5 bytes: 250 + 5 = 255 fits the usual 255-byte name
  // limit, while 251 gives 256.
  EXPECT_TRUE(locate_store(std::string(250, 'n'), data)) << "the longest name whose temporary still fits";
}

// With name_length 0 each folder is an empty name, so the result is only slashes.
std::string folders(int count, std::size_t name_length = 1) {
  std::string path;
  for (int i = 0; i < count; ++i) path += std::string(name_length, 'f') + "/";
  return path;
}

TEST(StoreLocation, RefusesPathsTooDeepOrTooLong) {
  // Sixteen folders deep is allowed and seventeen is refused.
  EXPECT_TRUE(locate_store(folders(16) + "s.json", data));
  EXPECT_EQ(locate_store(folders(17) + "s.json", data),
            std::unexpected(std::string(text::path_too_deep) + folders(17) + "s.json"));
  std::string dots;
  // 2045 "./" pairs are 4090 bytes; with "s.json" the page's text is 4096 and is refused, while
  // one pair fewer gives 4094 and passes.
  for (int i = 0; i < 2045; ++i) dots += "./";
  EXPECT_EQ(locate_store(dots + "s.json", data), std::unexpected(std::string(text::path_too_long)))
      << "the page's text is measured before it is folded";
  EXPECT_TRUE(locate_store(dots.substr(2) + "s.json", data));
  // The 200 empty names fold away rather than counting toward the depth.
  EXPECT_TRUE(locate_store("a/" + folders(200, 0) + "../s.json", data)) << "folded, it is one name deep";
  // 16 folders of 250 bytes and a name: within the page's text, beyond PATH_MAX below the data directory.
  const std::string long_below = folders(16, 250) + std::string(60, 'n');
  ASSERT_LT(long_below.size(), 4095u);
  EXPECT_EQ(locate_store(long_below, data), std::unexpected(std::string(text::path_too_long)));
  EXPECT_TRUE(locate_store(folders(15, 250) + std::string(60, 'n'), data));
}

}  // namespace
}  // namespace shell::store
