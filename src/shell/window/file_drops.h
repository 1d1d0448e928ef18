#pragma once
// Files and folders the user drops onto a window become reachable for the fs plugin: a file as
// itself, a folder with everything below it. The web view still receives the drop as usual.

#include <functional>
#include <vector>

#include <gtk/gtk.h>

#include "window/dropped_paths.h"

namespace shell::window {

// Calls `report` once per completed drop on `widget`; hovering alone reports nothing.
void report_file_drops(GtkWidget* widget, std::function<void(const std::vector<DroppedPath>&)> report);

}  // namespace shell::window
