/*
 * Walks from the data directory to the store file one name at a time with descriptors, so each
 * step below the data directory is resolved inside the folder opened before it. Reading and
 * writing both go through open_folder: a read passes create off, so a missing folder means there
 * is no file yet, while a write creates missing folders with mode 0700. A read checks the file's
 * kind and size before taking its bytes, and a write hands the text and the folder's descriptor to
 * core::write_file_atomically.
 */
#include "plugins/store/store_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include <glib.h>

#include "atomic_file/atomic_file.h"
#include "file_descriptor.h"
#include "plugins/store/store_values.h"
#include "plugins/store/texts.h"

namespace shell::store {

namespace {

// `what` ends in a space, so with EACCES the result reads "could not read the store file
// D/a/b.json: Permission denied", where D is the data directory.
std::string failure(std::string_view what, const StoreLocation& location, int error) {
  return std::string(what) + location.full() + ": " + std::strerror(error);
}

// O_NOFOLLOW makes the open fail rather than follow a link; the data directory itself is opened
// without it.
constexpr int directory_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The folder that holds the file, or nullopt when a folder on the way does not exist and `create`
// is off.
std::expected<std::optional<FileDescriptor>, std::string> open_folder(const StoreLocation& location, bool create,
                                                                  std::string_view failing) {
  // This also succeeds when the directory is already there; on failure the reason is left in
  // errno.
  if (create && g_mkdir_with_parents(location.data_directory.c_str(), 0700) != 0)
    return std::unexpected(failure(failing, location, errno));
  FileDescriptor folder(::open(location.data_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) {
    // No data directory: with create off, this is a store that has never been written, not an
    // error.
    if (errno == ENOENT) return std::optional<FileDescriptor>();
    return std::unexpected(failure(failing, location, errno));
  }
  for (const auto& name : location.folders) {
    FileDescriptor next(::openat(folder.get(), name.c_str(), directory_flags));
    if (next.get() < 0 && errno == ENOENT && create) {
      // EEXIST is let through, as the folder being there is all that is needed; the second open
      // below decides whether it can be used.
      if (::mkdirat(folder.get(), name.c_str(), 0700) != 0 && errno != EEXIST)
        return std::unexpected(failure(failing, location, errno));
      next = FileDescriptor(::openat(folder.get(), name.c_str(), directory_flags));
    }
    if (next.get() < 0) {
      // Kept before fstatat, which may overwrite errno.
      int error = errno;
      if (error == ENOENT) return std::optional<FileDescriptor>();
      struct stat seen {};
      // The entry is looked at without following it, so a link gets its own sentence whatever
      // errno the refused open gave.
      if (::fstatat(folder.get(), name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(seen.st_mode))
        return std::unexpected(std::string(text::through_link) + location.full());
      if (error == ENOTDIR) return std::unexpected(std::string(text::not_a_directory) + location.full());
      return std::unexpected(failure(failing, location, error));
    }
    folder = std::move(next);
  }
  return std::optional(std::move(folder));
}

std::expected<std::string, int> read_all(int fd) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    // A read cut short by a signal is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(errno);
    if (got == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

std::expected<std::optional<nlohmann::json>, std::string> read_store_file(const StoreLocation& location) {
  auto folder = open_folder(location, false, text::unreadable);
  if (!folder) return std::unexpected(folder.error());
  if (!*folder) return std::optional<nlohmann::json>();
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer, which the S_ISREG check
  // then refuses; O_NOFOLLOW makes a link in the file's own place fail with ELOOP.
  FileDescriptor file(::openat((*folder)->get(), location.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) {
    if (errno == ENOENT) return std::optional<nlohmann::json>();
    if (errno == ELOOP) return std::unexpected(std::string(text::through_link) + location.full());
    return std::unexpected(failure(text::unreadable, location, errno));
  }
  struct stat seen {};
  if (::fstat(file.get(), &seen) != 0) return std::unexpected(failure(text::unreadable, location, errno));
  if (!S_ISREG(seen.st_mode)) return std::unexpected(std::string(text::not_regular) + location.full());
  // The size from fstat is checked first, so a file over largest_store is refused before any of
  // its bytes are read into memory.
  if (static_cast<std::uintmax_t>(seen.st_size) > largest_store)
    return std::unexpected(std::string(text::file_too_large) + location.full());
  auto bytes = read_all(file.get());
  if (!bytes) return std::unexpected(failure(text::unreadable, location, bytes.error()));
  // With exceptions off, text that is not JSON gives a discarded value instead of throwing.
  auto values = nlohmann::json::parse(*bytes, nullptr, false);
  if (values.is_discarded()) return std::unexpected(std::string(text::not_json) + location.full());
  if (!values.is_object()) return std::unexpected(std::string(text::not_object) + location.full());
  return std::optional(std::move(values));
}

std::expected<void, std::string> write_store_file(const StoreLocation& location, std::string_view text) {
  auto folder = open_folder(location, true, text::unwritable);
  if (!folder) return std::unexpected(folder.error());
  // Even with create on, a folder can be gone again by the time it is opened; that is reported as
  // ENOENT.
  if (!*folder) return std::unexpected(failure(text::unwritable, location, ENOENT));
  if (auto written = core::write_file_atomically((*folder)->get(), location.name, text); !written)
    return std::unexpected(failure(text::unwritable, location, written.error()));
  return {};
}

}  // namespace shell::store
