/*
 * Tests write_file_atomically against a fresh temporary directory made for each test. A second
 * write replaces the first completely, embedded zero bytes included, and leaves only the target
 * behind. Failures return the errno value. The overload taking a directory descriptor writes a
 * name relative to that open directory, and when the rename onto an existing directory fails it
 * leaves no .<name>.tmp behind.
 */
#include "atomic_file/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace shell::core {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class AtomicFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "atomic-file-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so pattern then holds the created directory's path.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(AtomicFile, ReplacesTheFileWholeAndLeavesNoTemporary) {
  ASSERT_TRUE(write_file_atomically((root / "out.bin").string(), "first"));
  ASSERT_TRUE(write_file_atomically((root / "out.bin").string(), std::string("new\0bytes", 9)));
  EXPECT_EQ(read(root / "out.bin"), std::string("new\0bytes", 9));
  // A single directory entry shows the temporary was renamed away rather than left beside the
  // file.
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
}

TEST_F(AtomicFile, AFailedRenameLeavesTheOldEntryAndNoTemporary) {
  fs::create_directory(root / "taken");
  const int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  const auto written = write_file_atomically(folder, "taken", "bytes");
  ::close(folder);
  ASSERT_FALSE(written);
  // Renaming a file onto an existing directory fails with EISDIR, and the directory survives
  // untouched.
  EXPECT_EQ(written.error(), EISDIR);
  EXPECT_TRUE(fs::is_directory(root / "taken"));
  EXPECT_FALSE(fs::exists(root / ".taken.tmp"));
}

TEST_F(AtomicFile, AMissingFolderIsTheSystemsReason) {
  const auto written = write_file_atomically((root / "missing/out.bin").string(), "bytes");
  ASSERT_FALSE(written);
  // A missing parent folder surfaces as the system's ENOENT, passed through unchanged.
  EXPECT_EQ(written.error(), ENOENT);
}

}  // namespace
}  // namespace shell::core
