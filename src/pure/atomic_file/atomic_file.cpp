/*
 * Writes a file through a temporary beside it, then renames it into place, returning errno on
 * failure.
 */
#include "atomic_file/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace shell::core {

namespace {

// A short write only advances the view; EINTR retries; a zero-byte write becomes EIO so the caller
// still gets a meaningful errno.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote == 0) errno = EIO;
    if (wrote <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

}  // namespace

std::expected<void, int> write_file_atomically(int directory, std::string_view name, std::string_view bytes) {
  const std::string file(name);
  // For example, "data.json" uses ".data.json.tmp" in the same folder, so the rename stays within
  // one file system.
  const std::string temporary = "." + file + ".tmp";
  ::unlinkat(directory, temporary.c_str(), 0);
  // O_EXCL and O_NOFOLLOW make the open fail, rather than write through, if anything took the name
  // again after the unlink.
  const int fd = ::openat(directory, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(errno);
  const bool flushed = write_all(fd, bytes) && ::fsync(fd) == 0;
  // Saved before close, which may change errno.
  const int error = errno;
  // A failed close can mean lost data, so it fails the write as well.
  const bool closed = ::close(fd) == 0;
  if (!flushed || !closed || ::renameat(directory, temporary.c_str(), directory, file.c_str()) != 0) {
    // The reported errno comes from the step that failed: the write or fsync, otherwise close,
    // otherwise renameat.
    const int reason = !flushed ? error : errno;
    ::unlinkat(directory, temporary.c_str(), 0);
    return std::unexpected(reason);
  }
  // Only this step fails after the file is already in place.
  if (::fsync(directory) != 0) return std::unexpected(errno);
  return {};
}

std::expected<void, int> write_file_atomically(std::string_view path, std::string_view bytes) {
  const auto slash = path.rfind('/');
  // "a/b.txt" gives folder "a" and name "b.txt"; "/x" gives "/" and "x"; "x" gives "." and "x".
  const std::string folder = slash == std::string_view::npos ? "." : slash == 0 ? "/" : std::string(path.substr(0, slash));
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // A path ending in "/", such as "a/", has no file name.
  if (name.empty()) return std::unexpected(EISDIR);
  const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return std::unexpected(errno);
  auto written = write_file_atomically(directory, name, bytes);
  ::close(directory);
  return written;
}

}  // namespace shell::core
