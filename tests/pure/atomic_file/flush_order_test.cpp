// The order of the write's system calls on a real file. This program defines fsync and renameat
// itself, so the write's calls reach these first: each is recorded with the path its descriptor
// reaches and the size of the file there, then goes on to the C library.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "atomic_file/atomic_file.h"

namespace {

bool recording = false;
std::vector<std::string> calls;

std::string path_of(int fd) {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
  return error ? "?" : path.string();
}

std::string path_at(int directory, const char* path) {
  if (path[0] == '/' || directory == AT_FDCWD) return path;
  return path_of(directory) + "/" + path;
}

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int fsync(int fd) {
  if (recording) {
    struct stat seen {};
    ::fstat(fd, &seen);
    calls.push_back("fsync " + path_of(fd) + (S_ISREG(seen.st_mode) ? " " + std::to_string(seen.st_size) : ""));
  }
  return next<int (*)(int)>("fsync")(fd);
}

int renameat(int from_directory, const char* from, int to_directory, const char* to) {
  if (recording) calls.push_back("rename " + path_at(from_directory, from) + " " + path_at(to_directory, to));
  return next<int (*)(int, const char*, int, const char*)>("renameat")(from_directory, from, to_directory, to);
}
}

namespace shell::core {
namespace {

namespace fs = std::filesystem;

TEST(AtomicFileFlushOrder, TheWholeTemporaryReachesTheDiskBeforeTheRenameAndTheFolderAfterIt) {
  std::string pattern = (fs::temp_directory_path() / "atomic-order-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path root = fs::canonical(pattern);
  const std::string bytes(100000, 'b');
  recording = true;
  const auto written = write_file_atomically((root / "out.json").string(), bytes);
  recording = false;
  fs::remove_all(root);
  ASSERT_TRUE(written);
  const std::string temporary = (root / ".out.json.tmp").string();
  EXPECT_EQ(calls, (std::vector<std::string>{"fsync " + temporary + " 100000",
                                             "rename " + temporary + " " + (root / "out.json").string(),
                                             "fsync " + root.string()}));
}

}  // namespace
}  // namespace shell::core
