#pragma once
// The relayed calls of the page bridge: a message from the relay becomes a command call, and the
// answer goes back as the message's reply. A byte call comes this way only to be named, its bytes
// having come ahead as an upload over the scheme; a byte answer reaches the bridge through the web
// process extension before the reply names it.

#include "bridge/call_intake.h"
#include "bridge/view_state.h"
#include "webkit_compat.h"

namespace shell::bridge {

// `view` is the web view whose relay sent the message: the handler lives in that view's own
// content manager, so the engine names the view, never the page. Main thread only; the answer
// may come later from any thread.
void serve_ipc_message(WebKitWebView* view, JSCValue* message, WebKitScriptMessageReply* reply, ViewState& state,
                       const AppHandle& app, const Dispatch& dispatch);

// The relay of a new document registers the secret it made for that document's bridge.
void register_document_token(WebKitWebView* view, JSCValue* message, ViewState& state);

}  // namespace shell::bridge
