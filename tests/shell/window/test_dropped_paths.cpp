// A drop's URI list over real files and folders, into a real runtime scope: what becomes
// reachable, and what stays out.

#include "window/dropped_paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace shell::window {
namespace {

namespace stdfs = std::filesystem;

class DroppedPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (stdfs::temp_directory_path() / "dropped-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = stdfs::canonical(pattern);
    for (const char* directory : {"folder/deep/er", "outside"}) stdfs::create_directories(root_ / directory);
    for (const char* file : {"a file.pdf", "sibling.pdf", "folder/deep/er/inner.pdf", "outside/other.pdf"}) {
      std::ofstream(root_ / file) << "%PDF";
    }
  }
  void TearDown() override { stdfs::remove_all(root_); }

  std::string uri(const std::string& relative, const std::string& host = "") const {
    std::string text = "file://" + host;
    for (char c : (root_ / relative).string()) text += c == ' ' ? std::string("%20") : std::string(1, c);
    return text;
  }
  std::string path(const char* relative) const { return (root_ / relative).string(); }

  stdfs::path root_;
};

TEST_F(DroppedPaths, AFileIsAllowedAsItselfAndAFolderWithEverythingBelowIt) {
  const auto dropped = dropped_paths({uri("a file.pdf"), uri("folder", "localhost")});
  ASSERT_EQ(dropped.size(), 2u);
  EXPECT_EQ(dropped[0].path, path("a file.pdf"));
  EXPECT_FALSE(dropped[0].directory);
  EXPECT_EQ(dropped[1].path, path("folder"));
  EXPECT_TRUE(dropped[1].directory);

  fs::RuntimeScope scope;
  allow_dropped_paths(scope, dropped);
  for (const char* reachable : {"a file.pdf", "folder", "folder/deep/er/inner.pdf", "folder/new.pdf"}) {
    EXPECT_TRUE(scope.is_allowed(path(reachable))) << reachable;
  }
  for (const char* unreachable : {"sibling.pdf", "outside/other.pdf", "", "a file.pdf/x", "folder/../sibling.pdf"}) {
    EXPECT_FALSE(scope.is_allowed(path(unreachable))) << unreachable;
  }
}

TEST_F(DroppedPaths, URIsThatNameNoLocalPathAreSkipped) {
  const std::vector<std::string> uris = {
      "https://example.com/a.pdf",
      uri("outside/other.pdf", "elsewhere.example"),  // a file on another host
      "file:outside/other.pdf",                      // not absolute
      uri("outside") + "%00/other.pdf",              // a NUL byte in the path
      "file:///%zz",                                 // a broken escape
      "",
  };
  EXPECT_TRUE(dropped_paths(uris).empty());
}

TEST_F(DroppedPaths, APathThatDoesNotExistIsAllowedAsAFile) {
  // The drop may name a file that was removed meanwhile: it becomes that one file, not a folder.
  const auto dropped = dropped_paths({uri("gone")});
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_FALSE(dropped[0].directory);
  fs::RuntimeScope scope;
  allow_dropped_paths(scope, dropped);
  EXPECT_TRUE(scope.is_allowed(path("gone")));
  EXPECT_FALSE(scope.is_allowed(path("gone/inner.pdf")));
}

TEST_F(DroppedPaths, ADroppedLinkToAFileCanBeReachedThroughItsTarget) {
  stdfs::create_symlink(root_ / "outside/other.pdf", root_ / "link.pdf");
  fs::RuntimeScope scope;
  allow_dropped_paths(scope, dropped_paths({uri("link.pdf")}));
  EXPECT_TRUE(scope.is_allowed(path("link.pdf")));
  EXPECT_TRUE(scope.is_allowed(path("outside/other.pdf")));
  EXPECT_FALSE(scope.is_allowed(path("outside")));
}

TEST_F(DroppedPaths, ThePageLearnsEveryPathJSONCanCarry) {
  const std::string latin1 = std::string("/tmp/") + static_cast<char>(0xff) + ".pdf";
  const auto payload = drop_event_payload({{path("a file.pdf"), false}, {latin1, false}, {path("folder"), true}});
  EXPECT_EQ(payload, (nlohmann::json{{"paths", {path("a file.pdf"), path("folder")}}}));
  EXPECT_NO_THROW((void)payload.dump());
  EXPECT_EQ(drop_event_payload({}), (nlohmann::json{{"paths", nlohmann::json::array()}}));
}

}  // namespace
}  // namespace shell::window
