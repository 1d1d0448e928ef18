#pragma once
// Path texts as the page's path commands treat them: POSIX paths, worked on as text only, never
// touching the file system. The rules follow what web code expects of path helpers: "." and ".."
// fold away, repeated slashes collapse, and an empty result is ".".

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell::core {

// The path split at "/", leaving out empty components (repeated or trailing separators) and ".".
[[nodiscard]] std::vector<std::string_view> path_components(std::string_view path);

[[nodiscard]] bool is_absolute_path(std::string_view path);

// Folds "." and ".." and repeated "/"; keeps one trailing "/" when the input had one.
// ".." above the root stays at the root; above a relative start it is kept ("../a").
[[nodiscard]] std::string normalize_path(std::string_view path);

// The non-empty parts joined with "/", then normalized; no parts (or only empty ones) give ".".
[[nodiscard]] std::string join_paths(std::span<const std::string> parts);

// Works from the last part back until an absolute path forms, starting from `cwd` otherwise;
// the result is absolute and normalized, without a trailing "/" (except the root itself).
[[nodiscard]] std::string resolve_paths(std::span<const std::string> parts, std::string_view cwd);

// "/a/b" -> "/a", "a" -> ".", "/" -> "/", "a/b/" -> "a".
[[nodiscard]] std::string path_dirname(std::string_view path);

// The last part without trailing slashes; `suffix` is cut off when the name ends with it
// and is longer than it.
[[nodiscard]] std::string path_basename(std::string_view path, std::string_view suffix = {});

// From the last "." of the last part to its end; "" when that part has no ".", or only a
// leading one (".bashrc").
[[nodiscard]] std::string path_extname(std::string_view path);

}  // namespace shell::core
