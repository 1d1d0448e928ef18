#include "plugins/opener/open_decision.h"

#include <sys/stat.h>

#include "ascii/ascii_case.h"
#include "fs_scope/scope_paths.h"
#include "glob/pattern.h"

namespace shell::opener {

namespace {

using Json = nlohmann::json;

// The text under `key` of each entry of that kind; entries of another kind play no part.
std::vector<std::string> patterns_of(const std::vector<Json>& first, const std::vector<Json>& second,
                                     std::string_view key) {
  std::vector<std::string> patterns;
  for (const auto* entries : {&first, &second}) {
    for (const Json& entry : *entries) {
      if (!entry.is_object()) continue;
      auto found = entry.find(key);
      if (found != entry.end() && found->is_string()) patterns.push_back(found->get<std::string>());
    }
  }
  return patterns;
}

template <typename Matches>
bool any_matches(const std::vector<std::string>& patterns, Matches matches) {
  for (const std::string& text : patterns) {
    auto pattern = glob::Pattern::parse(text);
    if (pattern && matches(*pattern)) return true;
  }
  return false;
}

// A directory as a glob that stands only for itself: every wildcard character in a class.
std::string literal_glob(std::string_view directory) {
  std::string out;
  for (char c : directory) {
    if (c == '*' || c == '?' || c == '[') {
      out += '[';
      out += c;
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

// "$HOME/**" with $HOME resolved as the path is; none when the variable stands for nothing here.
std::optional<std::string> expanded(const std::string& pattern, const DirectoryOf& directory_of) {
  if (!pattern.starts_with('$')) return pattern;
  auto end = pattern.find('/');
  if (end == std::string::npos) end = pattern.size();
  std::string key = ascii::lower(std::string_view(pattern).substr(1, end - 1));
  auto directory = directory_of(key);
  if (!directory || !directory->starts_with('/')) return std::nullopt;
  std::string resolved = fs::resolved_scope_path(*directory).value_or(*directory);
  if (resolved.ends_with('/')) resolved.pop_back();  // the root: its "/" comes back with the rest
  return literal_glob(resolved) + pattern.substr(end);
}

std::vector<std::string> expanded_all(const std::vector<std::string>& patterns, const DirectoryOf& directory_of) {
  std::vector<std::string> out;
  for (const std::string& pattern : patterns) {
    if (auto one = expanded(pattern, directory_of)) out.push_back(std::move(*one));
  }
  return out;
}

// C0 controls and DEL as bytes, C1 controls as their two UTF-8 bytes (U+0080 to U+009F).
bool holds_control_character(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7f) return true;
    if (byte == 0xc2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xe0) == 0x80) return true;
  }
  return false;
}

}  // namespace

std::expected<std::string, std::string> allowed_url(std::string_view url, const std::optional<std::string>& program,
                                                    const CallScopes& scopes) {
  auto matches = [url](const glob::Pattern& pattern) { return pattern.matches(url); };
  bool allowed = !program && !holds_control_character(url) &&
                 any_matches(patterns_of(scopes.command_allow, scopes.plugin_allow, "url"), matches) &&
                 !any_matches(patterns_of(scopes.command_deny, scopes.plugin_deny, "url"), matches);
  if (!allowed) return std::unexpected(std::string(text::url_not_allowed) + std::string(url));
  return std::string(url);
}

std::expected<std::string, std::string> allowed_path(std::string_view path, const std::optional<std::string>& program,
                                                     const CallScopes& scopes, const DirectoryOf& directory_of) {
  auto refused = std::unexpected(std::string(text::path_not_allowed) + std::string(path));
  if (program) return refused;
  auto resolved = fs::resolved_scope_path(path);
  if (!resolved) return refused;
  auto matches = [&resolved](const glob::Pattern& pattern) { return pattern.matches_path(*resolved); };
  auto allow = expanded_all(patterns_of(scopes.command_allow, scopes.plugin_allow, "path"), directory_of);
  auto deny = expanded_all(patterns_of(scopes.command_deny, scopes.plugin_deny, "path"), directory_of);
  if (!any_matches(allow, matches) || any_matches(deny, matches)) return refused;
  return *resolved;
}

std::expected<std::string, std::string> revealed_item(std::string_view path) {
  if (!path.starts_with('/')) return std::unexpected(std::string(text::reveal_not_absolute) + std::string(path));
  auto missing = std::unexpected(std::string(text::reveal_missing) + std::string(path));
  // A NUL byte would cut the name short at the system call; no file has such a name.
  if (!fs::is_nameable(path)) return missing;
  auto item = fs::resolved_file_pattern(path);
  struct stat status {};
  if (!item || lstat(item->c_str(), &status) != 0) return missing;
  return std::move(*item);
}

}  // namespace shell::opener
