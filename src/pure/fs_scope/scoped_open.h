#pragma once
// Acting on the object the scope allowed, never on a name looked up again. A path's text can
// change meaning between a test and a use: another program may swap a folder on the way for a
// link. So every step holds the folder it acts in open, reads that folder's real path back from
// the descriptor, tests the path of the entry there against the scope, and acts on the entry
// relative to the descriptor without following a link. A link found at the entry is resolved
// and its target goes through the same steps, so links inside the scope keep working.

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "file_descriptor.h"
#include "fs_scope/runtime_scope.h"

namespace shell::fs {

struct ScopedFailure {
  enum class Kind : std::uint8_t { outside_scope, not_regular_file, system };
  Kind kind;
  int error = 0;  // errno, for `system`
};

template <typename T>
using Scoped = std::expected<T, ScopedFailure>;

// A folder held open, with the real path the system gives for the descriptor.
struct HeldDirectory {
  FileDescriptor fd;  // O_PATH
  std::string real_path;

  [[nodiscard]] std::string entry(std::string_view name) const;
  // Where the link of that name in the folder points, made absolute against the folder's real
  // path; the errno when it cannot be read.
  [[nodiscard]] std::expected<std::string, int> link_text(const std::string& name) const;
};

// The real path of an open descriptor, as the system holds it.
[[nodiscard]] std::optional<std::string> descriptor_path(int fd);

// Opens the folder at `path`, links followed; what it turned out to be is in `real_path`.
[[nodiscard]] Scoped<HeldDirectory> hold_directory(std::string_view path);

// `flags` as for open(2): O_CREAT creates a missing file with `mode`, O_EXCL with it refuses
// anything at the path, a link included; O_DIRECTORY asks for a folder. Anything else than a
// regular file or (with O_DIRECTORY) a folder is refused without being opened, so a FIFO or a
// device under an allowed name is never touched. `path` is absolute.
[[nodiscard]] Scoped<FileDescriptor> open_in_scope(const RuntimeScope& scope, std::string_view path, int flags,
                                                   mode_t mode = 0);

// Whether something is at the path, links followed; false also for a link that dangles.
[[nodiscard]] Scoped<bool> exists_in_scope(const RuntimeScope& scope, std::string_view path);

// Creates the folder; with `parents`, every missing folder above it too, and an existing folder
// is fine. Each folder is tested before it is made.
[[nodiscard]] Scoped<void> make_directory_in_scope(const RuntimeScope& scope, std::string_view path, mode_t mode,
                                                   bool parents);

}  // namespace shell::fs
