#pragma once
// What the fs commands do on the disk, on paths the runtime scope allowed (checked_path.h), each
// on the objects the scope allows at the moment it acts (fs_scope/scoped_open.h). Every failure
// is a sentence naming the path as the page sent it and the system's reason.
//
// Files are opened without waiting and must be regular files: a FIFO or a device planted under an
// allowed name would otherwise stall the thread the page's calls run on.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "file_descriptor.h"
#include "ipc/command_call.h"
#include "ipc/segmented_bytes.h"
#include "plugins/fs/checked_path.h"
#include "plugins/fs/fs_options.h"

namespace shell::fs {

template <typename T>
using Done = std::expected<T, std::string>;

struct DirectoryEntry {
  std::string name;  // names that are not UTF-8 have their invalid bytes replaced by U+FFFD
  bool is_directory = false;
  bool is_file = false;
  bool is_symlink = false;  // a link is only that: its target is not looked at
};

struct OpenFile {
  FileDescriptor fd;
  bool writable = false;
  std::size_t unflushed = 0;  // bytes written through this handle since its last flush
};

[[nodiscard]] Done<bool> path_exists(const CheckedPath& path);
[[nodiscard]] Done<void> make_directory(const CheckedPath& path, const MkdirOptions& options);
// createNew creates exclusively and never follows a link at the path: anything there fails it.
[[nodiscard]] Done<OpenFile> open_file(const CheckedPath& path, const OpenOptions& options);
// Writes every byte of every piece, in order, or fails; `sent` names the file in the sentence.
// The write-back of what was written starts at once, so a later fsync finds little left to do.
[[nodiscard]] Done<void> write_all(int fd, const ipc::SegmentedBytes& bytes, const std::string& sent);
// Flushes the file to the device once a handle has written `flush_behind_bytes` since its last
// flush, so the fsync that ends a large save waits for the last stretch only, not the whole file.
// A failed flush fails the write that set it off: the system reports an error to the first flush
// only, and a later fsync would pass.
inline constexpr std::size_t flush_behind_bytes = 64 * 1024 * 1024;
[[nodiscard]] Done<void> flush_behind(OpenFile& file, std::size_t written, const std::string& sent);
[[nodiscard]] Done<std::vector<DirectoryEntry>> list_directory(const CheckedPath& path);
// What one read may bring into memory, the host's or the page's: as much as the page may upload
// in one go, so whatever it can save it can read back.
inline constexpr std::uint64_t read_limit_bytes = std::uint64_t{1} << 30;
// The file opened read-only, with its size at opening, for the page's side to read it itself.
// A file above the cap is refused from its size, before anything is read.
[[nodiscard]] Done<ipc::FileBytes> open_for_reading(const CheckedPath& path);
// The same for text: the file is read through once, without holding it, and invalid UTF-8 is an
// error, never replaced.
[[nodiscard]] Done<ipc::FileBytes> open_text_for_reading(const CheckedPath& path);
[[nodiscard]] Done<void> write_whole_file(const CheckedPath& path, const ipc::SegmentedBytes& bytes,
                                          const WriteFileOptions& options);

// A sentence of the system's failure: prefix + the path as sent + ": " + the reason of `error`.
[[nodiscard]] std::string failure(std::string_view prefix, const std::string& sent, int error);

}  // namespace shell::fs
