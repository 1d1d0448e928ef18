/*
 * Gives each test its own directory under the system temporary path, plus two helpers. One helper
 * reads a whole file and the other replaces a file's text, both in binary mode.
 */
#pragma once
// A fresh folder for one test, removed with everything in it afterwards.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace shell::store::testing {

class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "store-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX inside the buffer itself and creates the directory,
    // which is why the pattern is a mutable string passed through data().
    path_ = mkdtemp(pattern.data());
  }
  ~TemporaryFolder() {
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // Copies are deleted so that two objects never remove the same folder.
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void put(const std::filesystem::path& file, const std::string& text) {
  // trunc drops any earlier content, and the temporary stream is flushed and closed at the end of
  // the statement.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace shell::store::testing
