#include "fs_scope/scope_paths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#include "paths/path_text.h"

namespace shell::fs {
namespace {

std::string joined(const std::vector<std::string_view>& parts, std::size_t count) {
  std::string path = "/";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) path += '/';
    path += parts[i];
  }
  return path;
}

void append_component(std::string& path, std::string_view component) {
  if (!path.ends_with('/')) path += '/';
  path += component;
}

// realpath(3), keeping the errno of a failure before anything else can change it.
std::optional<std::string> real_path(std::string_view path, int& error) {
  const std::string terminated(path);
  const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(terminated.c_str(), nullptr), &std::free);
  if (!resolved) {
    error = errno;
    return std::nullopt;
  }
  return std::string(resolved.get());
}

}  // namespace

bool is_nameable(std::string_view path) {
  return path.starts_with('/') && path.find('\0') == std::string_view::npos;
}

std::optional<std::string> real_path(std::string_view path) {
  int error = 0;
  return real_path(path, error);
}

std::optional<std::string> resolved_scope_path(std::string_view path) {
  if (!is_nameable(path)) return std::nullopt;
  int error = 0;
  if (auto whole = real_path(path, error)) return whole;
  if (error != ENOENT) return std::nullopt;

  const auto parts = core::path_components(path);
  std::size_t kept = parts.size();
  std::optional<std::string> base;
  while (!base) {
    --kept;  // "/" always resolves, so this stops at zero at the latest
    base = real_path(joined(parts, kept), error);
    if (!base && error != ENOENT) return std::nullopt;
  }
  // Below a missing component nothing exists, so the rest is exact as written; but ".." there
  // would climb out of the unseen part.
  for (std::size_t i = kept; i < parts.size(); ++i) {
    if (parts[i] == "..") return std::nullopt;
  }
  std::string result = std::move(*base);
  append_component(result, parts[kept]);
  struct stat status {};
  if (lstat(result.c_str(), &status) == 0 || errno != ENOENT) return std::nullopt;
  for (std::size_t i = kept + 1; i < parts.size(); ++i) append_component(result, parts[i]);
  return result;
}

std::optional<std::string> resolved_file_pattern(std::string_view path) {
  const auto parts = core::path_components(path);
  if (parts.empty() || parts.back() == "..") return std::nullopt;
  auto resolved = real_path(joined(parts, parts.size() - 1));
  if (!resolved) return std::nullopt;
  append_component(*resolved, parts.back());
  return resolved;
}

}  // namespace shell::fs
