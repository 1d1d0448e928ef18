#pragma once
// The file-system plugin's runtime scope: the paths the page may reach at run time, grown by the
// dialogs, by drops onto the window and by the save transaction's temporaries. Nothing removes
// an entry. Patterns are exact entries, never globs: "*", "?" and "[" are ordinary bytes.
//
// Every test and insertion holds the one lock only for its own length, so the scope can be shared
// between the main thread and the shell's asynchronous runtime.

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace shell::fs {

enum class ScopeChangeKind : std::uint8_t { allowed, forbidden };

// Announced after an entry was added, with the path as the caller passed it.
struct ScopeChange {
  ScopeChangeKind kind;
  std::string path;
};

// The only way to fail: the path is not absolute or holds a NUL byte, so no pattern can name it.
enum class ScopeError : std::uint8_t { pattern_not_buildable };

class RuntimeScope {
 public:
  using Listener = std::function<void(const ScopeChange&)>;

  // True when an allowed entry covers the path and no forbidden one does. The path is matched in
  // its resolved form (see scope_paths.h): symbolic links and ".." never reach past an entry.
  [[nodiscard]] bool is_allowed(std::string_view path) const;

  // The same test on a path that is resolved already: the real path the system holds for an open
  // descriptor, which is the object a command is about to act on. Nothing is looked up again.
  [[nodiscard]] bool allows_resolved(std::string_view resolved) const;

  // Adds the file as sent and, where its directory resolves, as that directory plus its name, so
  // the test holds before and after the file exists. The file's own last component is not followed.
  std::expected<void, ScopeError> allow_file(std::string_view path);

  // Adds the file as sent and in the resolved form the caller read from an open directory, for a
  // caller that must not let the directory be looked up again by its name.
  std::expected<void, ScopeError> allow_resolved_file(std::string_view path, std::string_view resolved);

  // Adds the directory itself with its entries, and with everything below them when recursive.
  std::expected<void, ScopeError> allow_directory(std::string_view path, bool recursive);

  std::expected<void, ScopeError> forbid_file(std::string_view path);
  std::expected<void, ScopeError> forbid_directory(std::string_view path, bool recursive);

  // Listeners run on the thread that changed the scope, after the lock was released.
  void listen(Listener listener);

 private:
  struct Patterns {
    std::set<std::string, std::less<>> files;
    std::map<std::string, bool, std::less<>> directories;  // path -> recursive

    [[nodiscard]] bool cover(std::string_view resolved) const;
  };

  std::expected<void, ScopeError> add_file(Patterns& patterns, std::string_view path,
                                           std::optional<std::string> resolved, ScopeChangeKind kind);
  std::expected<void, ScopeError> add_directory(Patterns& patterns, std::string_view path, bool recursive,
                                                ScopeChangeKind kind);
  void announce(ScopeChange change, std::unique_lock<std::mutex> lock);

  mutable std::mutex mutex_;
  Patterns allowed_;
  Patterns forbidden_;
  std::vector<Listener> listeners_;
};

}  // namespace shell::fs
