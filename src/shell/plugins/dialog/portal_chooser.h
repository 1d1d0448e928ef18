#pragma once
// The file chooser of the desktop portal (org.freedesktop.portal.FileChooser on the session bus).

#include <functional>
#include <optional>

#include <gtk/gtk.h>

#include "plugins/dialog/dialog_requests.h"
#include "plugins/dialog/file_chooser.h"
#include "plugins/dialog/modal_line.h"

namespace shell::dialog {

// Runs once on the main thread: with the user's answer, or with none when no portal took the
// call (none runs, or it lacks the file chooser), so the caller can show a chooser of its own.
using PortalHandler = std::move_only_function<void(std::optional<Picked>)>;

// A dismissal closes the portal's request, so its chooser goes away too, and answers "cancelled".
[[nodiscard]] DialogTurn::Dismiss show_portal_chooser(GtkWindow* parent, const ChooserRequest& request,
                                                      PortalHandler done);

}  // namespace shell::dialog
