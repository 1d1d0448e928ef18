#pragma once
// The core module "webview": every command takes an optional "label" (default: the caller's
// own web view).
//   get_all_webviews -> [{label, windowLabel}]
//   webview_position -> position of the web view inside its window; webview_size -> size
//     (shapes of geometry.h, physical pixels)
//   internal_toggle_devtools -> null: opens the inspector, or closes it when it is open.

#include <memory>

#include "shell/app/plugin.h"

namespace shell::core {

[[nodiscard]] std::unique_ptr<app::Plugin> make_webview_module();

}  // namespace shell::core
