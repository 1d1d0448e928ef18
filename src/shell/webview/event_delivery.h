#pragma once
// Hands an event to the bridge of a web view's page.

#include "events/event_module.h"
#include "webkit_compat.h"

namespace shell::webview {

// The texts travel as arguments of a function call, so no part of them is ever read as script.
void deliver_event(WebKitWebView* view, const events::EventModule::Delivery& delivery);

}  // namespace shell::webview
