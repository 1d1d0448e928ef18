#pragma once
// The forms in which the runtime scope stores and matches paths.

#include <optional>
#include <string>
#include <string_view>

namespace shell::fs {

// Whether a pattern can name the path at all: absolute, and no NUL byte that would cut it short
// at the system call.
[[nodiscard]] bool is_nameable(std::string_view path);

// The form a path is matched in. An existing path resolves as realpath(3) does. A missing one
// resolves through its deepest existing ancestor, with the missing rest appended as written, so
// a symbolic link on the way is followed before matching. None when the path is not nameable,
// on any other resolution error, for ".." in the missing rest, and when the first missing part
// is there as a dangling link: such a path could point somewhere the match never saw.
[[nodiscard]] std::optional<std::string> resolved_scope_path(std::string_view path);

// A file's resolved directory joined with its own name. None when the path has no name (it is
// "/" or ends in "..") or its directory does not resolve. The name itself is not followed: a
// link planted under an allowed name must not bring its target into the scope.
[[nodiscard]] std::optional<std::string> resolved_file_pattern(std::string_view path);

// realpath(3) of the path; none when it does not resolve.
[[nodiscard]] std::optional<std::string> real_path(std::string_view path);

}  // namespace shell::fs
