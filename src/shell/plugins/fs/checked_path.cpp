#include "shell/plugins/fs/checked_path.h"

#include "shell/plugins/fs/fs_text.h"
#include "shell/plugins/fs/scope_paths.h"

namespace shell::fs {

std::expected<CheckedPath, std::string> checked_path(const RuntimeScope& scope, std::string sent,
                                                     const std::optional<std::string>& base_directory) {
  std::string joined = base_directory && !sent.starts_with('/') ? *base_directory + "/" + sent : sent;
  auto resolved = resolved_scope_path(joined);
  if (!resolved || !scope.is_allowed(*resolved)) return std::unexpected(std::string(text::forbidden_path) + sent);
  return CheckedPath{std::move(sent), std::move(*resolved)};
}

}  // namespace shell::fs
