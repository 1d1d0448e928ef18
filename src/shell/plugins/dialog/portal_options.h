#pragma once
// The desktop portal's file chooser as GVariants: the options of a request and the paths of its
// answer. GLib only, so the shapes the portal expects test without a display or a portal.

#include <string>

#include <glib.h>

#include "plugins/dialog/dialog_requests.h"

namespace shell::dialog {

// The a{sv} options of OpenFile or SaveFile: the token the answer's object is named after,
// modal, the choice flags of an open, filters, the starting folder and the proposed name.
// Floating, for the call to take.
[[nodiscard]] GVariant* portal_options(const ChooserRequest& request, const std::string& token);

// The local paths among the answer's "uris"; none when it holds none.
[[nodiscard]] std::optional<std::vector<std::string>> portal_picked_paths(GVariant* results);

}  // namespace shell::dialog
