#include "plugins/fs/file_operations.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>

#include "context/assets/utf8.h"
#include "plugins/fs/fs_text.h"

namespace shell::fs {
namespace {

std::unexpected<std::string> failed(std::string_view prefix, const std::string& sent, std::string_view reason) {
  return std::unexpected(std::string(prefix) + sent + ": " + std::string(reason));
}

std::unexpected<std::string> failed(std::string_view prefix, const std::string& sent, int error) {
  return std::unexpected(failure(prefix, sent, error));
}

// O_NONBLOCK keeps a FIFO from stalling the open; on the regular file that must come out of it
// the flag changes nothing.
Done<FileDescriptor> open_regular(const CheckedPath& path, int flags, mode_t mode, std::string_view prefix) {
  FileDescriptor fd(::open(path.resolved.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode));
  if (fd.get() < 0) return failed(prefix, path.sent, errno);
  struct stat status {};
  if (fstat(fd.get(), &status) != 0) return failed(prefix, path.sent, errno);
  if (!S_ISREG(status.st_mode)) return failed(prefix, path.sent, text::not_regular_file);
  return fd;
}

Done<void> make_one_directory(const std::string& directory, mode_t mode, bool existing_is_fine,
                              const std::string& sent) {
  if (::mkdir(directory.c_str(), mode) == 0) return {};
  const int error = errno;
  struct stat status {};
  if (error == EEXIST && existing_is_fine && stat(directory.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return {};
  return failed(text::cannot_create_directory, sent, error);
}

}  // namespace

std::string failure(std::string_view prefix, const std::string& sent, int error) {
  return std::string(prefix) + sent + ": " + std::system_category().message(error);
}

Done<bool> path_exists(const CheckedPath& path) {
  struct stat status {};
  if (stat(path.resolved.c_str(), &status) == 0) return true;
  if (errno == ENOENT || errno == ENOTDIR) return false;
  return failed(text::cannot_inspect, path.sent, errno);
}

Done<void> make_directory(const CheckedPath& path, const MkdirOptions& options) {
  if (!options.recursive) return make_one_directory(path.resolved, options.mode, false, path.sent);
  // The resolved form is absolute with no "." or ".." left, so each prefix is one level deeper.
  for (std::size_t slash = path.resolved.find('/', 1); slash != std::string::npos;
       slash = path.resolved.find('/', slash + 1)) {
    if (auto made = make_one_directory(path.resolved.substr(0, slash), options.mode, true, path.sent); !made)
      return made;
  }
  return make_one_directory(path.resolved, options.mode, true, path.sent);
}

Done<OpenFile> open_file(const CheckedPath& path, const OpenOptions& options) {
  int flags = options.read && options.write ? O_RDWR : options.write ? O_WRONLY : O_RDONLY;
  if (options.append) flags |= O_APPEND;
  if (options.truncate) flags |= O_TRUNC;
  if (options.create) flags |= O_CREAT;
  if (options.create_new) flags |= O_CREAT | O_EXCL | O_NOFOLLOW;
  auto fd = open_regular(path, flags, options.mode, text::cannot_open);
  if (!fd) return std::unexpected(fd.error());
  return OpenFile{std::move(*fd), options.write};
}

Done<void> write_all(int fd, const ipc::SegmentedBytes& bytes, const std::string& sent) {
  const auto& pieces = bytes.pieces();
  std::vector<iovec> pending;
  pending.reserve(std::min<std::size_t>(pieces.size(), IOV_MAX));
  std::size_t next = 0;  // the first piece not yet in `pending`
  std::size_t first = 0;  // the first entry of `pending` with bytes left
  std::size_t written_total = 0;
  while (first < pending.size() || next < pieces.size()) {
    if (first == pending.size()) {
      pending.clear();
      first = 0;
      for (; next < pieces.size() && pending.size() < IOV_MAX; ++next) {
        pending.push_back(iovec{const_cast<std::uint8_t*>(pieces[next].data()), pieces[next].size()});
      }
    }
    const ssize_t written = ::writev(fd, pending.data() + first, static_cast<int>(pending.size() - first));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return failed(text::cannot_write, sent, errno);
    if (written == 0) return failed(text::cannot_write, sent, ENOSPC);
    written_total += static_cast<std::size_t>(written);
    for (auto left = static_cast<std::size_t>(written); left > 0;) {
      iovec& entry = pending[first];
      const std::size_t taken = std::min(left, entry.iov_len);
      entry.iov_base = static_cast<std::uint8_t*>(entry.iov_base) + taken;
      entry.iov_len -= taken;
      left -= taken;
      if (entry.iov_len == 0) ++first;
    }
  }
  // Only a hint to the kernel: a failure here loses nothing, the commit's fsync still decides.
  if (const off_t end = ::lseek(fd, 0, SEEK_CUR); end >= 0 && written_total > 0) {
    ::sync_file_range(fd, end - static_cast<off_t>(written_total), static_cast<off_t>(written_total),
                      SYNC_FILE_RANGE_WRITE);
  }
  return {};
}

Done<void> flush_behind(OpenFile& file, std::size_t written, const std::string& sent) {
  file.unflushed += written;
  if (file.unflushed < flush_behind_bytes) return {};
  file.unflushed = 0;
  int flushed;
  do {
    flushed = ::fdatasync(file.fd.get());
  } while (flushed != 0 && errno == EINTR);
  if (flushed != 0) return failed(text::cannot_write, sent, errno);
  return {};
}

Done<std::vector<DirectoryEntry>> list_directory(const CheckedPath& path) {
  const int fd = ::open(path.resolved.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return failed(text::cannot_list, path.sent, errno);
  const std::unique_ptr<DIR, int (*)(DIR*)> directory(fdopendir(fd), &closedir);
  if (!directory) {
    const int error = errno;
    ::close(fd);
    return failed(text::cannot_list, path.sent, error);
  }
  std::vector<DirectoryEntry> entries;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(directory.get());
    if (!entry) break;
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat status {};
      if (fstatat(dirfd(directory.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0)
        type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : S_ISLNK(status.st_mode) ? DT_LNK : DT_UNKNOWN;
    }
    entries.push_back(DirectoryEntry{context::assets::replace_invalid_utf8(name), type == DT_DIR, type == DT_REG,
                                     type == DT_LNK});
  }
  if (errno != 0) return failed(text::cannot_list, path.sent, errno);
  return entries;
}

Done<std::vector<std::uint8_t>> read_whole_file(const CheckedPath& path) {
  auto fd = open_regular(path, O_RDONLY, 0, text::cannot_read);
  if (!fd) return std::unexpected(fd.error());
  struct stat status {};
  if (fstat(fd->get(), &status) != 0) return failed(text::cannot_read, path.sent, errno);
  // The size is a hint: the file may grow or shrink while it is read.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size));
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() + 64 * 1024);
    const ssize_t got = ::read(fd->get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failed(text::cannot_read, path.sent, errno);
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

Done<ipc::FileBytes> open_for_reading(const CheckedPath& path) {
  auto fd = open_regular(path, O_RDONLY, 0, text::cannot_read);
  if (!fd) return std::unexpected(fd.error());
  struct stat status {};
  if (fstat(fd->get(), &status) != 0) return failed(text::cannot_read, path.sent, errno);
  return ipc::FileBytes{std::move(*fd), static_cast<std::uint64_t>(status.st_size)};
}

Done<std::string> read_text(const CheckedPath& path) {
  auto bytes = read_whole_file(path);
  if (!bytes) return std::unexpected(bytes.error());
  std::string content(bytes->begin(), bytes->end());
  if (!context::assets::is_valid_utf8(content)) return failed(text::cannot_read, path.sent, text::not_utf8);
  return content;
}

Done<void> write_whole_file(const CheckedPath& path, const ipc::SegmentedBytes& bytes,
                            const WriteFileOptions& options) {
  int flags = O_WRONLY | (options.append ? O_APPEND : O_TRUNC);
  if (options.create) flags |= O_CREAT;
  auto fd = open_regular(path, flags, options.mode, text::cannot_write);
  if (!fd) return std::unexpected(fd.error());
  return write_all(fd->get(), bytes, path.sent);
}

}  // namespace shell::fs
