#pragma once
// Each window's line of modal dialogs, and the close of a window that has them. GTK drops a
// window's close request while one of its modal dialogs holds the input, so the close is seen
// before GTK handles it: the window's dialogs go, and the close goes through. Main thread only.

#include <memory>

#include <gtk/gtk.h>

#include "plugins/dialog/modal_line.h"

namespace shell::dialog {

// Shows the dialog over `parent` in its turn, or refuses it; a null parent is a closed window.
void enter_line(GtkWindow* parent, std::unique_ptr<DialogTurn> turn);

// From now on every window's close passes by its line first. Once GTK is initialised.
void watch_window_closes();

}  // namespace shell::dialog
