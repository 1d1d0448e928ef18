/*
 * Reads the deep-link schemes out of the settings and picks the start link out of the process
 * arguments.
 */
#include "plugins/builtin/start_link.h"

#include <algorithm>

#include "ascii/ascii_case.h"

namespace shell::plugins {

std::vector<std::string> configured_schemes(const nlohmann::json& settings) {
  std::vector<std::string> schemes;
  // A missing or mistyped level at any depth yields an empty list, and non-string entries in the
  // list are skipped.
  if (!settings.is_object()) return schemes;
  auto desktop = settings.find("desktop");
  if (desktop == settings.end() || !desktop->is_object()) return schemes;
  auto list = desktop->find("schemes");
  if (list == desktop->end() || !list->is_array()) return schemes;
  for (const auto& scheme : *list) {
    if (scheme.is_string()) schemes.push_back(scheme.get<std::string>());
  }
  return schemes;
}

std::optional<std::string> start_link(const std::vector<std::string>& arguments,
                                      const std::vector<std::string>& schemes) {
  if (arguments.size() != 2) return std::nullopt;
  const std::string& link = arguments[1];
  auto colon = link.find(':');
  if (colon == std::string::npos) return std::nullopt;
  constexpr auto lower = [](char c) { return ascii::lower(c); };
  for (const std::string& scheme : schemes) {
    // Only the text before the first colon is compared, ignoring letter case. With the scheme
    // "myapp", "MyApp:open" matches because colon is 5, and the whole link comes back unchanged.
    if (scheme.size() == colon && std::ranges::equal(scheme, link.substr(0, colon), {}, lower, lower)) return link;
  }
  return std::nullopt;
}

}  // namespace shell::plugins
