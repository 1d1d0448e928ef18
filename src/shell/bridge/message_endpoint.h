#pragma once
// The JSON calls of the page bridge: a message from the relay becomes a command call, and the
// answer goes back as the message's reply. Byte payloads stay on the scheme endpoint; a byte
// answer reaches the bridge through the web process extension before the reply names it.

#include "shell/bridge/call_intake.h"
#include "shell/bridge/view_state.h"
#include "shell/webkit_compat.h"

namespace shell::bridge {

// `view` is the web view whose relay sent the message: the handler lives in that view's own
// content manager, so the engine names the view, never the page. Main thread only; the answer
// may come later from any thread.
void serve_ipc_message(WebKitWebView* view, JSCValue* message, WebKitScriptMessageReply* reply, ViewState& state,
                       const AppHandle& app, const Dispatch& dispatch);

// The relay of a new document registers the secret it made for that document's bridge.
void register_document_token(WebKitWebView* view, JSCValue* message, ViewState& state);

}  // namespace shell::bridge
