#pragma once
// The few path notions the save transaction works with, on POSIX paths with "/" as separator.
// Everything here is textual except canonical_directory, which asks the file system.

#include <optional>
#include <string>
#include <string_view>

namespace pdf_save_transaction {

[[nodiscard]] inline bool is_absolute(std::string_view path) { return path.starts_with('/'); }

// The path without its last component; none for a path with no components, such as "/".
// The parent of /tmp is "/".
[[nodiscard]] std::optional<std::string> parent_path(std::string_view path);

// The last component, unless that is ".."; none for "/" and for a path ending in "..".
[[nodiscard]] std::optional<std::string_view> file_name(std::string_view path);

// The path's parent resolved as realpath(3) does; none when the parent is missing, is no
// directory, or a directory on the way cannot be searched. The operating system's reason is dropped.
[[nodiscard]] std::optional<std::string> canonical_directory(std::string_view path);

}  // namespace pdf_save_transaction
