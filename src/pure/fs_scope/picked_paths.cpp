/*
 * Adds a path the user picked to the runtime scope. A picked link to a regular file also brings in
 * the file it resolves to.
 */
#include "fs_scope/picked_paths.h"

#include <sys/stat.h>

#include <string>

#include "fs_scope/scope_paths.h"

namespace shell::fs {
namespace {

bool is_link_to_regular_file(const std::string& path) {
  struct stat link {};
  struct stat target {};
  return ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && ::stat(path.c_str(), &target) == 0 &&
         S_ISREG(target.st_mode);
}

}  // namespace

std::expected<void, ScopeError> allow_picked_file(RuntimeScope& scope, std::string_view path) {
  auto allowed = scope.allow_file(path);
  if (!allowed) return allowed;
  const std::string terminated(path);
  // Only a link whose target is a regular file adds more. If resolving the target fails, the path
  // itself stays allowed and the call still reports success.
  if (!is_link_to_regular_file(terminated)) return {};
  const auto target = real_path(terminated);
  if (!target) return {};
  return scope.allow_file(*target);
}

std::expected<void, ScopeError> allow_picked_directory(RuntimeScope& scope, std::string_view path) {
  return scope.allow_directory(path, true);
}

}  // namespace shell::fs
