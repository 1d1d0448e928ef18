#pragma once
// The core module "webview": every command takes an optional "label" (default: the caller's
// own web view).
//   get_all_webviews -> [{label, windowLabel}]
//   webview_position -> position of the web view inside its window; webview_size -> size
//     (shapes of geometry.h, physical pixels)
//   internal_toggle_devtools -> null: opens the inspector, or closes it when it is open.

#include <memory>
#include <string_view>

#include "app/plugin.h"

namespace shell::core {

namespace text {
inline constexpr std::string_view unknown_webview = "no web view has the label ";
inline constexpr std::string_view inspector_disabled = "the inspector is not enabled for this web view";
}  // namespace text

[[nodiscard]] std::unique_ptr<app::Plugin> make_webview_module();

}  // namespace shell::core
