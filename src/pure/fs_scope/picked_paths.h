#pragma once
// What a path the user chose (picked in a dialog or dropped onto the window) adds to the runtime
// scope. The user chose the link, so the file it points to comes along: without it, a picked link
// would resolve to a file that is not in the scope and could be neither read nor saved over.

#include <expected>
#include <string_view>

#include "fs_scope/runtime_scope.h"

namespace shell::fs {

// The file as allow-file adds it and, when the path is a symbolic link to a regular file, that
// file. A dangling link brings nothing more.
std::expected<void, ScopeError> allow_picked_file(RuntimeScope& scope, std::string_view path);

// The folder with everything below it (a link to a folder is resolved by the scope itself).
std::expected<void, ScopeError> allow_picked_directory(RuntimeScope& scope, std::string_view path);

}  // namespace shell::fs
