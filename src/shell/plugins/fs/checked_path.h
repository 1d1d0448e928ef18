#pragma once
// The one door of every fs command to the disk: the path the page sent, put below its base
// directory when it names one, resolved (links followed, ".." taken) and allowed by the runtime
// scope. The commands then open the resolved form through the scope once more, on the objects
// themselves (fs_scope/scoped_open.h), and name the path as sent.

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "fs_scope/runtime_scope.h"

namespace shell::fs {

struct CheckedPath {
  std::string sent;      // as the page sent it, for the sentences
  std::string resolved;  // what the system calls open
  std::shared_ptr<const RuntimeScope> scope;
};

// "forbidden path: " + the path as sent, for a relative path without a base directory, a path
// with a NUL byte, one that does not resolve, and one the scope does not allow. A relative path
// goes below `base_directory` as written, so ".." in it is resolved and checked like any other.
[[nodiscard]] std::expected<CheckedPath, std::string> checked_path(std::shared_ptr<const RuntimeScope> scope,
                                                                   std::string sent,
                                                                   const std::optional<std::string>& base_directory);

}  // namespace shell::fs
