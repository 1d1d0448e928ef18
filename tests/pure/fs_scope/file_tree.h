/*
 * Gives each test a fresh directory made by mkdtemp under the system temporary directory. The root
 * is kept under its canonical name, so paths built with at() equal what canonicalizing code
 * returns. The root is removed with everything in it when the fixture is destroyed. The helpers
 * create directories, files and links and read files back, each relative to that root.
 */
#pragma once
// A fresh directory under its canonical name, so expected paths need no resolution, removed
// again with everything in it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace shell::fs::testing {

class FileTree : public ::testing::Test {
 protected:
  FileTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "parchmint-fs-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX of pattern in place, so pattern then names the created
    // directory; with no root no test can run, hence the abort.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = std::filesystem::canonical(pattern).string();
  }
  ~FileTree() override { std::filesystem::remove_all(root_); }

  [[nodiscard]] std::string at(std::string_view relative) const { return root_ + "/" + std::string(relative); }
  void directory(std::string_view relative) const { std::filesystem::create_directories(at(relative)); }
  void file(std::string_view relative, std::string_view content = "x") const {
    std::ofstream(at(relative), std::ios::binary) << content;
  }
  [[nodiscard]] std::string content(std::string_view relative) const {
    std::ifstream in(at(relative), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  void link(std::string_view relative, const std::string& target) const {
    ASSERT_EQ(symlink(target.c_str(), at(relative).c_str()), 0) << relative;
  }

 private:
  std::string root_;
};

}  // namespace shell::fs::testing
