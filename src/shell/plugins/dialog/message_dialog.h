#pragma once
// A native message dialog with one or two buttons, modal to a window, answered through a callback.

#include <functional>

#include <gtk/gtk.h>

#include "plugins/dialog/dialog_requests.h"
#include "plugins/dialog/modal_line.h"

namespace shell::dialog {

// `done` gets true for the OK button and false for cancel, Escape, the close button or a
// dismissal; it runs at most once, on the main thread.
[[nodiscard]] DialogTurn::Dismiss show_message_dialog(GtkWindow* parent, const MessageRequest& request,
                                                      std::move_only_function<void(bool)> done);

}  // namespace shell::dialog
