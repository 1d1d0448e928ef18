// Preloaded into a process, records each flush and rename it makes, in order, one line each, to
// the file named by FLUSH_RECORDER_LOG: "fsync <path>", "fdatasync <path>" (the path the
// descriptor reaches at that moment) and "rename <from> <to>". The call itself then goes on.

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

namespace {

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The path behind a descriptor; "?" when the system cannot tell.
void path_of(int fd, char* out, size_t size) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, out, size - 1);
  if (n < 0) {
    snprintf(out, size, "?");
    return;
  }
  out[n] = '\0';
}

// A path as the call reaches it: relative paths under their directory descriptor.
void path_at(int directory, const char* path, char* out, size_t size) {
  if (path[0] == '/' || directory == AT_FDCWD) {
    snprintf(out, size, "%s", path);
    return;
  }
  char base[4096];
  path_of(directory, base, sizeof base);
  snprintf(out, size, "%s/%s", base, path);
}

void record(const char* call, const char* first, const char* second) {
  const char* log = getenv("FLUSH_RECORDER_LOG");
  if (log == nullptr) return;
  char line[8300];
  const int n = second ? snprintf(line, sizeof line, "%s %s %s\n", call, first, second)
                       : snprintf(line, sizeof line, "%s %s\n", call, first);
  if (n < 0) return;
  const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  // A line that did not get written shows as missing to the log's reader.
  [[maybe_unused]] const ssize_t written = write(fd, line, std::min(static_cast<size_t>(n), sizeof line - 1));
  close(fd);
}

void record_descriptor(const char* call, int fd) {
  char path[4096];
  path_of(fd, path, sizeof path);
  record(call, path, nullptr);
}

void record_rename(int from_directory, const char* from, int to_directory, const char* to) {
  char from_path[4096];
  char to_path[4096];
  path_at(from_directory, from, from_path, sizeof from_path);
  path_at(to_directory, to, to_path, sizeof to_path);
  record("rename", from_path, to_path);
}

}  // namespace

extern "C" {

int fsync(int fd) {
  record_descriptor("fsync", fd);
  return next<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd) {
  record_descriptor("fdatasync", fd);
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
