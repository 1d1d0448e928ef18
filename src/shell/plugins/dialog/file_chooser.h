#pragma once
// The desktop's file chooser, modal to a window, answered through a callback on the main loop:
// the loop keeps serving the page while the chooser is open.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "plugins/dialog/dialog_requests.h"
#include "plugins/dialog/modal_line.h"

namespace shell::dialog {

// The picked local paths; none when the user cancelled.
using Picked = std::optional<std::vector<std::string>>;
using PickedHandler = std::move_only_function<void(Picked)>;

// Through the desktop portal where one answers on the session bus, GTK's own chooser otherwise.
// `parent` may be null. `done` runs exactly once, on the main thread; a dismissal answers none.
[[nodiscard]] DialogTurn::Dismiss show_file_chooser(GtkWindow* parent, ChooserRequest request, PickedHandler done);

}  // namespace shell::dialog
