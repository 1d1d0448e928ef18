/*
 * Does the fs commands' disk work on paths that checked_path already accepted. Every open goes
 * through the scope helpers with the resolved path, while every error sentence names the path as
 * the page sent it. Scope refusals map to the forbidden-path sentence, other failures to prefix,
 * path and reason. Reads return the open descriptor with its size rather than the bytes, and a
 * text read first checks the whole file as UTF-8.
 */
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
#include "fs_scope/scoped_open.h"
#include "plugins/fs/fs_text.h"

namespace shell::fs {
namespace {

// Every failure sentence has the shape prefix, path as sent, a colon, then the reason. The errno
// overload takes the system's message for the number.
std::unexpected<std::string> failed(std::string_view prefix, const std::string& sent, std::string_view reason) {
  return std::unexpected(std::string(prefix) + sent + ": " + std::string(reason));
}

std::unexpected<std::string> failed(std::string_view prefix, const std::string& sent, int error) {
  return std::unexpected(failure(prefix, sent, error));
}

// A scope refusal reads exactly like checked_path's own refusal. A non-regular file gets its own
// reason, and a system error gets its errno text.
std::unexpected<std::string> refused(std::string_view prefix, const CheckedPath& path, const ScopedFailure& why) {
  switch (why.kind) {
    case ScopedFailure::Kind::outside_scope: return std::unexpected(std::string(text::forbidden_path) + path.sent);
    case ScopedFailure::Kind::not_regular_file: return failed(prefix, path.sent, text::not_regular_file);
    case ScopedFailure::Kind::system: break;
  }
  return failed(prefix, path.sent, why.error);
}

// Only regular files, opened without waiting: a FIFO or a device planted under an allowed name
// would otherwise stall the thread the page's calls run on.
Done<FileDescriptor> open_regular(const CheckedPath& path, int flags, mode_t mode, std::string_view prefix) {
  auto fd = open_in_scope(*path.scope, path.resolved, flags, mode);
  if (!fd) return refused(prefix, path, fd.error());
  return std::move(*fd);
}

// The size of a file that is to be read into memory, refused above the cap before any is taken.
Done<std::uint64_t> readable_size(int fd, const CheckedPath& path) {
  struct stat status {};
  // The size comes from the open descriptor, so it belongs to the file actually opened. A file of
  // exactly read_limit_bytes still passes.
  if (fstat(fd, &status) != 0) return failed(text::cannot_read, path.sent, errno);
  const auto size = static_cast<std::uint64_t>(status.st_size);
  if (size > read_limit_bytes) return failed(text::cannot_read, path.sent, text::too_large);
  return size;
}

}  // namespace

std::string failure(std::string_view prefix, const std::string& sent, int error) {
  return std::string(prefix) + sent + ": " + std::system_category().message(error);
}

Done<bool> path_exists(const CheckedPath& path) {
  auto found = exists_in_scope(*path.scope, path.resolved);
  if (!found) return refused(text::cannot_inspect, path, found.error());
  return *found;
}

Done<void> make_directory(const CheckedPath& path, const MkdirOptions& options) {
  auto made = make_directory_in_scope(*path.scope, path.resolved, options.mode, options.recursive);
  if (!made) return refused(text::cannot_create_directory, path, made.error());
  return {};
}

Done<OpenFile> open_file(const CheckedPath& path, const OpenOptions& options) {
  // Read with write gives O_RDWR and write alone gives O_WRONLY. Anything else, including neither
  // flag, gives O_RDONLY.
  int flags = options.read && options.write ? O_RDWR : options.write ? O_WRONLY : O_RDONLY;
  if (options.append) flags |= O_APPEND;
  if (options.truncate) flags |= O_TRUNC;
  if (options.create) flags |= O_CREAT;
  // create_new adds O_EXCL, so an existing file fails to open even when create is also set.
  if (options.create_new) flags |= O_CREAT | O_EXCL;
  auto fd = open_regular(path, flags, options.mode, text::cannot_open);
  if (!fd) return std::unexpected(fd.error());
  return OpenFile{std::move(*fd), options.write};
}

Done<void> write_all(int fd, const ipc::SegmentedBytes& bytes, const std::string& sent) {
  const auto& pieces = bytes.pieces();
  std::vector<iovec> pending;
  // At most IOV_MAX pieces go to one writev, and longer inputs are sent batch by batch.
  pending.reserve(std::min<std::size_t>(pieces.size(), IOV_MAX));
  std::size_t next = 0;  // the first piece not yet in `pending`
  std::size_t first = 0;  // the first entry of `pending` with bytes left
  std::size_t written_total = 0;
  while (first < pending.size() || next < pieces.size()) {
    // The batch is refilled only once every entry in it is fully written, so a partial write keeps
    // working on the same batch.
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
    // A write of zero bytes is reported as ENOSPC instead of being retried in a loop that would
    // make no progress.
    if (written == 0) return failed(text::cannot_write, sent, ENOSPC);
    written_total += static_cast<std::size_t>(written);
    // Advances past what was written. For example, with entries of 4 and 6 bytes, a 7-byte write
    // empties the first entry and leaves the second starting at its 4th byte with 3 left, so
    // `first` moves to the second entry.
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
  // The counter is cleared before the sync, so after any sync, whether it succeeds or fails, the
  // next one waits for another flush_behind_bytes.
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
  auto fd = open_in_scope(*path.scope, path.resolved, O_RDONLY | O_DIRECTORY);
  if (!fd) return refused(text::cannot_list, path, fd.error());
  const std::unique_ptr<DIR, int (*)(DIR*)> directory(fdopendir(fd->get()), &closedir);
  // The descriptor is released only after fdopendir succeeds. On failure it still owns the
  // descriptor and closes it; on success closedir does.
  if (!directory) return failed(text::cannot_list, path.sent, errno);
  (void)fd->release();  // the directory stream closes it
  std::vector<DirectoryEntry> entries;
  for (;;) {
    // readdir returns null both at the end and on error, so errno is cleared before each call and
    // checked after the loop. An error discards the entries gathered so far.
    errno = 0;
    const dirent* entry = readdir(directory.get());
    if (!entry) break;
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    unsigned char type = entry->d_type;
    // When the filesystem reports no type, the entry is examined without following links, so a
    // symlink stays a link. If that lookup also fails, the entry is none of the three kinds.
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

Done<ipc::FileBytes> open_for_reading(const CheckedPath& path) {
  // No bytes are read here. The result is the descriptor and the size taken just after the open.
  auto fd = open_regular(path, O_RDONLY, 0, text::cannot_read);
  if (!fd) return std::unexpected(fd.error());
  auto size = readable_size(fd->get(), path);
  if (!size) return std::unexpected(size.error());
  return ipc::FileBytes{std::move(*fd), *size};
}

Done<ipc::FileBytes> open_text_for_reading(const CheckedPath& path) {
  auto file = open_for_reading(path);
  if (!file) return file;
  // Checks the file in 1 MiB pieces. A multi-byte character cut at a piece's end is moved to the
  // front of the buffer and completed by the next read.
  std::vector<char> piece(1 << 20);
  std::size_t carried = 0;  // the start of a character cut at the end of the last piece
  for (std::uint64_t offset = 0; offset < file->size;) {
    // Each read fills the buffer after the carried bytes. For example, with 2 bytes carried it
    // asks for at most 1048574.
    const std::size_t wanted = std::min<std::uint64_t>(piece.size() - carried, file->size - offset);
    const ssize_t got = ::pread(file->fd.get(), piece.data() + carried, wanted, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failed(text::cannot_read, path.sent, errno);
    if (got == 0) break;  // it shrank meanwhile: the page reads what is there
    offset += static_cast<std::uint64_t>(got);
    const std::string_view held(piece.data(), carried + static_cast<std::size_t>(got));
    // Only the complete prefix is validated, so invalid bytes fail at once rather than at the end
    // of the file.
    const std::size_t whole = context::assets::complete_utf8_prefix(held);
    if (!context::assets::is_valid_utf8(held.substr(0, whole))) return failed(text::cannot_read, path.sent, text::not_utf8);
    carried = held.size() - whole;
    std::copy(held.begin() + static_cast<std::ptrdiff_t>(whole), held.end(), piece.begin());
  }
  // Bytes still carried at the end are a character that the file cuts off, so the text is refused.
  if (carried > 0) return failed(text::cannot_read, path.sent, text::not_utf8);
  // pread never moves the file position, so the descriptor is returned as it was opened.
  return file;
}

Done<void> write_whole_file(const CheckedPath& path, const ipc::SegmentedBytes& bytes,
                            const WriteFileOptions& options) {
  // Without append the file is truncated on open; with append the bytes go after the existing
  // content. Neither case creates the file unless create is set.
  int flags = O_WRONLY | (options.append ? O_APPEND : O_TRUNC);
  if (options.create) flags |= O_CREAT;
  auto fd = open_regular(path, flags, options.mode, text::cannot_write);
  if (!fd) return std::unexpected(fd.error());
  return write_all(fd->get(), bytes, path.sent);
}

}  // namespace shell::fs
