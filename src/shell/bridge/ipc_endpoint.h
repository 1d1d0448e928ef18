#pragma once
// The IPC endpoint of the page bridge: a POST under the app scheme is a call or a chunk of an
// upload. The endpoint decides who made it from what the engine reports, reads the body only for
// the view's own bridge, and sends the answer back as the response.

#include "bridge/call_intake.h"
#include "bridge/view_state.h"
#include "webkit_compat.h"

namespace shell::bridge {

// `view` is the state of the web view the request arrived on; nullptr for a view the shell did
// not create. Main thread only; the answer may come later from any thread.
void serve_ipc_request(WebKitURISchemeRequest* request, ViewState* view, const AppHandle& app,
                       const Dispatch& dispatch);

}  // namespace shell::bridge
