#pragma once
// Makes a GTK window from its WindowSettings and puts the web view in it.

#include <gtk/gtk.h>

#include "context/config/app_configuration.h"
#include "context/icon/window_icon.h"

namespace shell::window {

// Sizes are logical pixels, as GTK counts them. The window is shown (and focused) only when the
// settings say so; the icon is used without copying its pixels.
[[nodiscard]] GtkWindow* create_window(const context::WindowSettings& settings, const context::WindowIcon& icon,
                                       GtkWidget* content);

}  // namespace shell::window
