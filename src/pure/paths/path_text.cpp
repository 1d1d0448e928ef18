/*
 * Pure string helpers for POSIX paths that never touch the file system. path_components is the
 * shared splitter. normalize_path folds those components, and join_paths and resolve_paths both
 * build one text and pass it through normalize_path. dirname, basename and extname look only at
 * the last component, and trim_trailing_slashes keeps a lone root slash.
 */
#include "paths/path_text.h"

namespace shell::core {

namespace {

// Stops at one character, so "/" and "//" both end as "/".
std::string_view trim_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

std::vector<std::string_view> path_components(std::string_view path) {
  std::vector<std::string_view> components;
  while (!path.empty()) {
    const auto end = path.find('/');
    const auto component = path.substr(0, end);
    // Empty parts from "//" or from either end are dropped, as is "."; ".." is kept for
    // normalize_path to fold.
    if (!component.empty() && component != ".") components.push_back(component);
    if (end == std::string_view::npos) break;
    path.remove_prefix(end + 1);
  }
  return components;
}

bool is_absolute_path(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string normalize_path(std::string_view path) {
  if (path.empty()) return ".";
  const bool absolute = is_absolute_path(path);
  const bool trailing = path.back() == '/';
  std::vector<std::string_view> parts;
  for (const std::string_view part : path_components(path)) {
    if (part == "..") {
      // Example: "a/../../b" pops "a", keeps the second ".." because nothing is left to pop, and
      // gives "../b". For an absolute path the extra ".." is dropped, so "/../a" gives "/a".
      if (!parts.empty() && parts.back() != "..") parts.pop_back();
      else if (!absolute) parts.push_back(part);
      continue;
    }
    parts.push_back(part);
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    out += parts[i];
  }
  // With nothing left the root stays "/", and a relative path becomes ".", or "./" when it ended
  // in a slash.
  if (out.empty()) return absolute ? "/" : (trailing ? "./" : ".");
  if (trailing && out != "/") out += '/';
  return out;
}

std::string join_paths(std::span<const std::string> parts) {
  std::string joined;
  for (const auto& part : parts) {
    // Empty parts are skipped so they add no extra slash; an all-empty list normalizes "" to ".".
    if (part.empty()) continue;
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  return normalize_path(joined);
}

std::string resolve_paths(std::span<const std::string> parts, std::string_view cwd) {
  // Gathered from the last part back; a relative working directory still yields an absolute path.
  std::vector<std::string_view> taken;
  bool absolute = false;
  // Stops at the last absolute part and ignores the parts before it: {"a", "/b", "c"} takes "c"
  // and "/b".
  for (auto part = parts.rbegin(); part != parts.rend() && !absolute; ++part) {
    if (part->empty()) continue;
    taken.push_back(*part);
    absolute = is_absolute_path(*part);
  }
  if (!absolute && !cwd.empty()) taken.push_back(cwd);
  // The leading slash makes the result absolute even for a relative or empty cwd; {"/b", "c"}
  // joins to "//b/c/" and normalizes to "/b/c/".
  std::string joined = "/";
  for (auto part = taken.rbegin(); part != taken.rend(); ++part) {
    joined.append(*part);
    joined.push_back('/');
  }
  std::string out = normalize_path(joined);
  if (out.size() > 1) out.pop_back();  // the trailing "/" added above
  return out;
}

std::string path_dirname(std::string_view path) {
  if (path.empty()) return ".";
  path = trim_trailing_slashes(path);
  auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  std::string_view dir = trim_trailing_slashes(path.substr(0, slash));
  // Only the root came before the last slash, as in "/a".
  if (dir.empty()) return "/";
  return std::string(dir);
}

std::string path_basename(std::string_view path, std::string_view suffix) {
  path = trim_trailing_slashes(path);
  // The root has no name.
  if (path == "/") return "";
  auto slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // A suffix equal to the whole name is kept, so ".txt" with suffix ".txt" stays ".txt".
  if (!suffix.empty() && name.size() > suffix.size() && name.ends_with(suffix)) name.remove_suffix(suffix.size());
  return std::string(name);
}

std::string path_extname(std::string_view path) {
  std::string name = path_basename(path);
  auto dot = name.rfind('.');
  // ".." has its last dot at index 1, not 0, so it needs its own check; "a." still gives ".".
  if (dot == std::string::npos || dot == 0 || name == "..") return "";
  return name.substr(dot);
}

}  // namespace shell::core
