#pragma once
// Files and folders the user drops onto a window become reachable for the fs plugin: a file as
// itself, a folder with everything below it. The web view still receives the drop as usual.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>

#include "shell/plugins/fs/runtime_scope.h"

namespace shell::window {

struct DroppedPath {
  std::string path;
  bool directory = false;
};

// Local paths of a text/uri-list drop; other URIs (http:, a remote host) are skipped.
[[nodiscard]] std::vector<DroppedPath> dropped_paths(const std::vector<std::string>& uris);

void allow_dropped_paths(fs::RuntimeScope& scope, const std::vector<DroppedPath>& paths);

// Calls `report` once per completed drop on `widget`; hovering alone reports nothing.
void report_file_drops(GtkWidget* widget, std::function<void(const std::vector<DroppedPath>&)> report);

}  // namespace shell::window
