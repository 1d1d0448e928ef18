/*
 * Splits POSIX paths into components to take a parent or a last name as text; only
 * canonical_directory consults the file system.
 */
#include "pdf_save_transaction/path_vocabulary.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "paths/path_text.h"

namespace pdf_save_transaction {

std::optional<std::string> parent_path(std::string_view path) {
  const auto components = shell::core::path_components(path);
  if (components.empty()) return std::nullopt;
  // Every component but the last is rejoined with "/": "/a/b" gives "/a", and for "/a" the loop
  // adds nothing, leaving "/".
  std::string parent = is_absolute(path) ? "/" : "";
  for (std::size_t i = 0; i + 1 < components.size(); ++i) {
    if (i > 0) parent += '/';
    parent += components[i];
  }
  return parent;
}

std::optional<std::string_view> file_name(std::string_view path) {
  const auto components = shell::core::path_components(path);
  if (components.empty() || components.back() == "..") return std::nullopt;
  return components.back();
}

std::optional<std::string> canonical_directory(std::string_view path) {
  auto parent = parent_path(path);
  // A NUL byte would silently cut the path short at the system call.
  if (!parent || parent->find('\0') != std::string::npos) return std::nullopt;
  const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(parent->c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  struct stat status {};
  // realpath also succeeds on a file, so the result must still be checked to be a directory.
  if (stat(resolved.get(), &status) != 0 || !S_ISDIR(status.st_mode)) return std::nullopt;
  return std::string(resolved.get());
}

}  // namespace pdf_save_transaction
