/*
 * Keeps the allowed and forbidden pattern sets behind one mutex and announces each addition to the
 * listeners. A test resolves the path before taking the lock, then asks both sets. An addition
 * resolves first, inserts under the lock, and hands the still-held lock to announce. announce
 * copies the listeners and releases the lock before calling them.
 */
#include "fs_scope/runtime_scope.h"

#include <optional>
#include <utility>

#include "fs_scope/scope_paths.h"

namespace shell::fs {
namespace {

// Strips the last component: "/a/b" gives "/a", "/a" gives "/", and "/" gives none, which ends the
// walk in cover.
std::optional<std::string_view> parent_of(std::string_view resolved) {
  if (resolved == "/") return std::nullopt;
  const auto slash = resolved.find_last_of('/');
  return slash == 0 ? std::string_view("/") : resolved.substr(0, slash);
}

}  // namespace

bool RuntimeScope::Patterns::cover(std::string_view resolved) const {
  if (files.contains(resolved)) return true;
  std::optional<std::string_view> ancestor = resolved;
  // Walks from the path up to "/", counting steps. A non-recursive folder covers itself (depth 0)
  // and its direct entries (depth 1), so "/a" added without recursion covers "/a/b" but not
  // "/a/b/c".
  for (int depth = 0; ancestor; ++depth, ancestor = parent_of(*ancestor)) {
    const auto found = directories.find(*ancestor);
    if (found != directories.end() && (depth <= 1 || found->second)) return true;
  }
  return false;
}

bool RuntimeScope::is_allowed(std::string_view path) const {
  // Resolving touches the file system, so it runs before the lock is taken.
  const auto resolved = resolved_scope_path(path);
  if (!resolved) return false;
  const std::lock_guard lock(mutex_);
  return allowed_.cover(*resolved) && !forbidden_.cover(*resolved);
}

bool RuntimeScope::allows_resolved(std::string_view resolved) const {
  if (!is_nameable(resolved)) return false;
  const std::lock_guard lock(mutex_);
  return allowed_.cover(resolved) && !forbidden_.cover(resolved);
}

std::expected<void, ScopeError> RuntimeScope::allow_file(std::string_view path) {
  return add_file(allowed_, path, resolved_file_pattern(path), ScopeChangeKind::allowed);
}

std::expected<void, ScopeError> RuntimeScope::allow_resolved_file(std::string_view path, std::string_view resolved) {
  if (!is_nameable(resolved)) return std::unexpected(ScopeError::pattern_not_buildable);
  return add_file(allowed_, path, std::string(resolved), ScopeChangeKind::allowed);
}

std::expected<void, ScopeError> RuntimeScope::allow_directory(std::string_view path, bool recursive) {
  return add_directory(allowed_, path, recursive, ScopeChangeKind::allowed);
}

std::expected<void, ScopeError> RuntimeScope::forbid_file(std::string_view path) {
  return add_file(forbidden_, path, resolved_file_pattern(path), ScopeChangeKind::forbidden);
}

std::expected<void, ScopeError> RuntimeScope::forbid_directory(std::string_view path, bool recursive) {
  return add_directory(forbidden_, path, recursive, ScopeChangeKind::forbidden);
}

void RuntimeScope::listen(Listener listener) {
  const std::lock_guard lock(mutex_);
  listeners_.push_back(std::move(listener));
}

std::expected<void, ScopeError> RuntimeScope::add_file(Patterns& patterns, std::string_view path,
                                                       std::optional<std::string> resolved, ScopeChangeKind kind) {
  if (!is_nameable(path)) return std::unexpected(ScopeError::pattern_not_buildable);
  std::unique_lock lock(mutex_);
  // The path as sent is stored next to its resolved form, so a later test can match either one.
  patterns.files.emplace(path);
  if (resolved) patterns.files.insert(std::move(*resolved));
  announce(ScopeChange{kind, std::string(path)}, std::move(lock));
  return {};
}

std::expected<void, ScopeError> RuntimeScope::add_directory(Patterns& patterns, std::string_view path, bool recursive,
                                                            ScopeChangeKind kind) {
  if (!is_nameable(path)) return std::unexpected(ScopeError::pattern_not_buildable);
  // realpath runs before the lock is taken. A folder that does not resolve is stored only as
  // written.
  auto resolved = real_path(path);
  std::unique_lock lock(mutex_);
  const auto add = [&](std::string directory) {
    auto [entry, inserted] = patterns.directories.try_emplace(std::move(directory), recursive);
    // A repeated addition can make an entry recursive but never turns it back.
    if (!inserted) entry->second = entry->second || recursive;
  };
  add(std::string(path));
  if (resolved) add(std::move(*resolved));
  announce(ScopeChange{kind, std::string(path)}, std::move(lock));
  return {};
}

void RuntimeScope::announce(ScopeChange change, std::unique_lock<std::mutex> lock) {
  // The list is copied and the lock released before any listener runs. The mutex is not recursive,
  // so a listener that calls back into the scope would otherwise wait on a lock its own thread
  // holds.
  auto listeners = listeners_;
  lock.unlock();
  for (const auto& listener : listeners) listener(change);
}

}  // namespace shell::fs
