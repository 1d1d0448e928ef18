/*
 * Opens, tests and creates paths so that the scope decides on the objects the system actually
 * reaches. Each step holds the parent folder as an O_PATH descriptor and reads that folder's real
 * path from /proc/self/fd. It asks the scope about that real path plus the entry's name, then acts
 * relative to the held descriptor. The system never follows symbolic links here: the link text is
 * read and resolved, and the loop starts again from the target, which is tested like a new path.
 * After too many turns the loop gives ELOOP.
 */
#include "fs_scope/scoped_open.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "fs_scope/scope_paths.h"
#include "paths/path_text.h"

namespace shell::fs {
namespace {

// As many links as the system itself follows in one lookup.
constexpr int link_hops = 40;

std::unexpected<ScopedFailure> outside() { return std::unexpected(ScopedFailure{ScopedFailure::Kind::outside_scope}); }
std::unexpected<ScopedFailure> not_regular() {
  return std::unexpected(ScopedFailure{ScopedFailure::Kind::not_regular_file});
}
std::unexpected<ScopedFailure> system_failure(int error) {
  return std::unexpected(ScopedFailure{ScopedFailure::Kind::system, error});
}

// The descriptor's entry under /proc/self/fd: a link the system keeps to the object the descriptor
// holds.
std::string proc_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The folder holding the entry a path names, held open, and the entry's name, once the scope
// allowed the entry's path as read from the descriptor.
struct HeldEntry {
  HeldDirectory directory;
  std::string name;
};

Scoped<HeldEntry> held_entry(const RuntimeScope& scope, std::string_view path) {
  // Splits at the last slash. A path with no slash, or one ending in a slash, "." or "..", has no
  // entry name to test and is refused as outside the scope.
  const auto slash = path.find_last_of('/');
  std::string name(path.substr(slash + 1));
  if (slash == std::string_view::npos || name.empty() || name == "." || name == "..") return outside();
  auto directory = hold_directory(slash == 0 ? std::string_view("/") : path.substr(0, slash));
  if (!directory) return std::unexpected(directory.error());
  // The scope sees the folder's real path, read from its descriptor, joined with the name. The
  // text the caller passed is not what it tests.
  if (!scope.allows_resolved(directory->entry(name))) return outside();
  return HeldEntry{std::move(*directory), std::move(name)};
}

// Where the link at the entry points, resolved the way every path is before the scope decides.
Scoped<std::string> link_target(const HeldEntry& link) {
  auto text = link.directory.link_text(link.name);
  if (!text) return system_failure(text.error());
  auto resolved = resolved_scope_path(*text);
  if (!resolved) return outside();
  return std::move(*resolved);
}

// The object held by an O_PATH descriptor, opened for real: the same object, never a name.
Scoped<FileDescriptor> reopen(const FileDescriptor& object, int flags) {
  // Reopening through /proc reaches the same object without looking up a name. O_CREAT and O_EXCL
  // are dropped because the object already exists, and O_NOFOLLOW because the /proc entry is
  // itself a link.
  FileDescriptor fd(::open(proc_path(object.get()).c_str(),
                           (flags & ~(O_CREAT | O_EXCL | O_NOFOLLOW)) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.get() < 0) return system_failure(errno);
  return fd;
}

bool is_root(std::string_view path) { return path == "/"; }

}  // namespace

std::string HeldDirectory::entry(std::string_view name) const {
  std::string path = real_path;
  if (!path.ends_with('/')) path += '/';
  path += name;
  return path;
}

std::expected<std::string, int> HeldDirectory::link_text(const std::string& name) const {
  char target[PATH_MAX];
  const ssize_t length = ::readlinkat(fd.get(), name.c_str(), target, sizeof target);
  if (length < 0) return std::unexpected(errno);
  // A result that fills the whole buffer may have been cut short, so it is treated as too long.
  if (static_cast<std::size_t>(length) == sizeof target) return std::unexpected(ENAMETOOLONG);
  std::string text(target, static_cast<std::size_t>(length));
  // A relative link is taken relative to the folder holding it: the text "x" in the folder "/a"
  // becomes "/a/x".
  return text.starts_with('/') ? text : entry(text);
}

std::optional<std::string> descriptor_path(int fd) {
  char path[PATH_MAX];
  const ssize_t length = ::readlink(proc_path(fd).c_str(), path, sizeof path);
  // Only an absolute text counts as a path. An empty text, one that fills the buffer, or any other
  // text gives none.
  if (length <= 0 || static_cast<std::size_t>(length) == sizeof path || path[0] != '/') return std::nullopt;
  return std::string(path, static_cast<std::size_t>(length));
}

Scoped<HeldDirectory> hold_directory(std::string_view path) {
  const std::string terminated(path);
  // A NUL byte would cut the name short at open, so such a path is refused.
  if (terminated.find('\0') != std::string::npos) return outside();
  FileDescriptor fd(::open(terminated.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0) return system_failure(errno);
  auto real = descriptor_path(fd.get());
  if (!real) return system_failure(ENOENT);
  return HeldDirectory{std::move(fd), std::move(*real)};
}

Scoped<FileDescriptor> open_in_scope(const RuntimeScope& scope, std::string_view path, int flags, mode_t mode) {
  const bool wants_directory = (flags & O_DIRECTORY) != 0;
  // Only the permission bits of the mode are kept.
  mode &= 0777;
  std::string current(path);
  for (int hop = 0; hop <= link_hops; ++hop) {
    // "/" has no parent to hold, so it is tested and opened directly. It is a folder, so only a
    // folder request can succeed.
    if (is_root(current)) {
      if (!scope.allows_resolved(current)) return outside();
      if (!wants_directory) return not_regular();
      auto root = hold_directory(current);
      if (!root) return std::unexpected(root.error());
      return reopen(root->fd, flags);
    }
    auto held = held_entry(scope, current);
    if (!held) return std::unexpected(held.error());
    const int directory = held->directory.fd.get();
    const char* name = held->name.c_str();
    // With O_CREAT and O_EXCL together the file is created in one step. O_EXCL makes an existing
    // name fail rather than be reached, and O_NOFOLLOW keeps a link at the name from being
    // followed.
    if ((flags & O_CREAT) && (flags & O_EXCL)) {
      FileDescriptor created(::openat(directory, name, flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode));
      if (created.get() < 0) return system_failure(errno);
      return created;
    }
    // O_PATH with O_NOFOLLOW holds a link itself rather than its target, so the fstat below sees
    // the link.
    FileDescriptor object(::openat(directory, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (object.get() < 0) {
      if (errno != ENOENT || !(flags & O_CREAT)) return system_failure(errno);
      // Created exclusively, so whatever appears there meanwhile is looked at afresh.
      FileDescriptor created(
          ::openat(directory, name, flags | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode));
      if (created.get() >= 0) return created;
      // EEXIST means something appeared between the two calls. The loop looks at the name again,
      // which uses up one turn.
      if (errno != EEXIST) return system_failure(errno);
      continue;
    }
    struct stat status {};
    if (::fstat(object.get(), &status) != 0) return system_failure(errno);
    // The link's resolved target becomes the next path, so the scope is asked about it on the next
    // turn.
    if (S_ISLNK(status.st_mode)) {
      auto target = link_target(*held);
      if (!target) return std::unexpected(target.error());
      current = std::move(*target);
      continue;
    }
    if (wants_directory && !S_ISDIR(status.st_mode)) return system_failure(ENOTDIR);
    // Devices, pipes and sockets are refused even when the scope covers them.
    if (!wants_directory && !S_ISREG(status.st_mode)) return not_regular();
    return reopen(object, flags);
  }
  return system_failure(ELOOP);
}

Scoped<bool> exists_in_scope(const RuntimeScope& scope, std::string_view path) {
  std::string current(path);
  for (int hop = 0; hop <= link_hops; ++hop) {
    if (is_root(current)) return scope.allows_resolved(current) ? Scoped<bool>(true) : outside();
    auto held = held_entry(scope, current);
    // A folder missing on the way answers false rather than failing.
    if (!held && held.error().kind == ScopedFailure::Kind::system &&
        (held.error().error == ENOENT || held.error().error == ENOTDIR)) {
      return false;
    }
    if (!held) return std::unexpected(held.error());
    struct stat status {};
    if (::fstatat(held->directory.fd.get(), held->name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) return false;
      return system_failure(errno);
    }
    // Any object other than a link counts as existing, folders included.
    if (!S_ISLNK(status.st_mode)) return true;
    auto target = link_target(*held);
    if (!target) return std::unexpected(target.error());
    current = std::move(*target);
  }
  return system_failure(ELOOP);
}

Scoped<void> make_directory_in_scope(const RuntimeScope& scope, std::string_view path, mode_t mode, bool parents) {
  mode &= 0777;
  if (!parents) {
    auto held = held_entry(scope, path);
    if (!held) return std::unexpected(held.error());
    // The new folder is made relative to the held parent, whose real path plus the name the scope
    // allowed.
    if (::mkdirat(held->directory.fd.get(), held->name.c_str(), mode) != 0) return system_failure(errno);
    return {};
  }
  // Starts at "/" and walks one component at a time, holding each folder it reaches.
  auto directory = hold_directory("/");
  if (!directory) return std::unexpected(directory.error());
  const auto parts = core::path_components(path);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string name(parts[i]);
    if (name == "." || name == "..") return outside();
    const bool last = i + 1 == parts.size();
    // A link on the way is followed: the next folder made is tested at its real path.
    FileDescriptor next(::openat(directory->fd.get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (next.get() < 0 && errno == ENOENT) {
      // Only a folder about to be made is tested here. Folders that already exist on the way are
      // passed through without a test.
      if (!scope.allows_resolved(directory->entry(name))) return outside();
      // EEXIST is accepted because the folder may have been made in the meantime. It is then
      // opened with O_NOFOLLOW, so a link put there is not entered.
      if (::mkdirat(directory->fd.get(), name.c_str(), mode) != 0 && errno != EEXIST) return system_failure(errno);
      next = FileDescriptor(::openat(directory->fd.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    // A non-folder at the last component answers EEXIST, as a single mkdir would.
    if (next.get() < 0) return system_failure(errno == ENOTDIR && last ? EEXIST : errno);
    auto real = descriptor_path(next.get());
    if (!real) return system_failure(ENOENT);
    directory = HeldDirectory{std::move(next), std::move(*real)};
  }
  // The final folder is tested at its real path, including when every folder on the way already
  // existed.
  if (!scope.allows_resolved(directory->real_path)) return outside();
  return {};
}

}  // namespace shell::fs
