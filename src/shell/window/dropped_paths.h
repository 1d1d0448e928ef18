#pragma once
// What a drop of files and folders onto a window adds to the fs plugin's runtime scope: a file as
// itself, a folder with everything below it. Free of GTK, so it tests without a display.

#include <string>
#include <vector>

#include "shell/plugins/fs/runtime_scope.h"

namespace shell::window {

struct DroppedPath {
  std::string path;
  bool directory = false;
};

// Local paths of a text/uri-list drop; other URIs (http:, a remote host, malformed) are skipped.
[[nodiscard]] std::vector<DroppedPath> dropped_paths(const std::vector<std::string>& uris);

void allow_dropped_paths(fs::RuntimeScope& scope, const std::vector<DroppedPath>& paths);

}  // namespace shell::window
