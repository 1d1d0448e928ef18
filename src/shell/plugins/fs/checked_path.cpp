/*
 * Puts a relative path below the base directory, resolves it, and accepts it only when the scope
 * allows the result.
 */
#include "plugins/fs/checked_path.h"

#include "fs_scope/scope_paths.h"
#include "plugins/fs/fs_text.h"

namespace shell::fs {

std::expected<CheckedPath, std::string> checked_path(std::shared_ptr<const RuntimeScope> scope, std::string sent,
                                                     const std::optional<std::string>& base_directory) {
  // An absolute path ignores the base. For example, base /data and sent a/../b become /data/a/../b
  // before resolving.
  std::string joined = base_directory && !sent.starts_with('/') ? *base_directory + "/" + sent : sent;
  auto resolved = resolved_scope_path(joined);
  if (!scope || !resolved || !scope->is_allowed(*resolved)) {
    return std::unexpected(std::string(text::forbidden_path) + sent);
  }
  return CheckedPath{std::move(sent), std::move(*resolved), std::move(scope)};
}

}  // namespace shell::fs
