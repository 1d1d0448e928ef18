#pragma once
// What a drop of files and folders onto a window adds to the fs plugin's runtime scope (a file as
// itself, a link to a file with its target, a folder with everything below it) and what the page
// is told of it. Free of GTK, so it tests without a display.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "fs_scope/runtime_scope.h"

namespace shell::window {

struct DroppedPath {
  std::string path;
  bool directory = false;
};

// Local paths of a text/uri-list drop; other URIs (http:, a remote host, malformed) are skipped.
[[nodiscard]] std::vector<DroppedPath> dropped_paths(const std::vector<std::string>& uris);

void allow_dropped_paths(fs::RuntimeScope& scope, const std::vector<DroppedPath>& paths);

namespace text {
// The event the window's page receives after each drop, once the paths joined the scope.
inline constexpr std::string_view drop_event = "files-dropped";
}  // namespace text

// {"paths": [...]} in drop order. A path that is not UTF-8 cannot travel in JSON: it joins the
// scope but stays out of the event.
[[nodiscard]] nlohmann::json drop_event_payload(const std::vector<DroppedPath>& paths);

}  // namespace shell::window
