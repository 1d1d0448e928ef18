#pragma once
// The core module "path": the base directories and path text helpers.
//
// Arguments and answers (texts unless said):
//   resolve_directory {directory: a directory key such as "appdata", "home", "temp",
//                      "download", in any case ("AppData"; "Executable" names "exe");
//                      path?: a text joined below it} -> the absolute path
//   resolve {paths: [texts]} -> absolute path (relative parts start at the working directory)
//   normalize {path}, join {paths: [texts]}, dirname {path}, extname {path},
//   basename {path, ext?}, is_absolute {path} -> boolean

#include <memory>
#include <optional>

#include "app/plugin.h"
#include "core/base_directories.h"

namespace shell::core {

// The directories come from `directories` so tests can give their own; the product gathers
// them with current_user_directories() when the module starts.
[[nodiscard]] std::unique_ptr<app::Plugin> make_path_module(std::optional<UserDirectories> directories = std::nullopt);

}  // namespace shell::core
