#pragma once
// Every WebKitGTK version check of the shell lives here. The shell needs the 4.1 API of
// WebKitGTK 2.40 or newer: request methods, headers and bodies of custom-scheme requests, scheme
// responses with status and headers, evaluate_javascript, and script message handlers with
// reply registered in a script world of their own.

#include <webkit2/webkit2.h>

#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "the shell needs WebKitGTK 2.40 or newer (4.1 API)"
#endif

namespace shell::webkit {

// Runs a script in the main world of the main frame; the result is not awaited.
inline void run_script(WebKitWebView* view, const char* script, gssize length) {
  webkit_web_view_evaluate_javascript(view, script, length, nullptr, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace shell::webkit
