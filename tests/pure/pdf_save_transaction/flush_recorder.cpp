// Preloaded into a process, records each flush and rename it makes, in order, one line each, to
// the file named by FLUSH_RECORDER_LOG: "fsync <path>", "fdatasync <path>" (the path the
// descriptor reaches at that moment) and "rename <from> <to>". The call itself then goes on.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The path behind a descriptor; "?" when the system cannot tell.
std::string path_of(int fd) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::string path(4096, '\0');
  const ssize_t n = readlink(link.c_str(), path.data(), path.size());
  if (n < 0) return "?";
  path.resize(static_cast<std::size_t>(n));
  return path;
}

// A path as the call reaches it: relative paths under their directory descriptor.
std::string path_at(int directory, const char* path) {
  if (path[0] == '/' || directory == AT_FDCWD) return path;
  return path_of(directory) + "/" + path;
}

void record(const std::string& line) {
  const char* log = std::getenv("FLUSH_RECORDER_LOG");
  if (log == nullptr) return;
  const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  // A line that did not get written shows as missing to the log's reader.
  [[maybe_unused]] const ssize_t written = write(fd, line.data(), line.size());
  close(fd);
}

void record_rename(int from_directory, const char* from, int to_directory, const char* to) {
  record("rename " + path_at(from_directory, from) + " " + path_at(to_directory, to) + "\n");
}

}  // namespace

extern "C" {

int fsync(int fd) {
  record("fsync " + path_of(fd) + "\n");
  return next<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd) {
  record("fdatasync " + path_of(fd) + "\n");
  return next<int (*)(int)>("fdatasync")(fd);
}

int rename(const char* from, const char* to) {
  record_rename(AT_FDCWD, from, AT_FDCWD, to);
  return next<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat(int from_directory, const char* from, int to_directory, const char* to) {
  record_rename(from_directory, from, to_directory, to);
  return next<int (*)(int, const char*, int, const char*)>("renameat")(from_directory, from, to_directory, to);
}

int renameat2(int from_directory, const char* from, int to_directory, const char* to, unsigned int flags) {
  record_rename(from_directory, from, to_directory, to);
  return next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2")(from_directory, from,
                                                                                     to_directory, to, flags);
}
}
