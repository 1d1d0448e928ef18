#pragma once
// Makes the web view of one window: the page scripts at document start in the main frame of the
// app's own pages only,
// the inspector as the window's settings say, and the start page from the app scheme.

#include <string>
#include <vector>

#include "context/config/app_configuration.h"
#include "webkit_compat.h"

namespace shell::webview {

// Registers the app scheme on the web context as secure and CORS-enabled; `serve` answers
// every request of it.
void register_app_scheme(WebKitWebContext* web_context, WebKitURISchemeRequestCallback serve, gpointer data);

// Loads the shell's web process extension, which hands byte answers to the page, into every web
// process of the context. Call before the context makes its first web view.
void load_web_extension(WebKitWebContext* web_context);

// The channel of the bridge's JSON calls: a message handler with reply that exists only in the
// relay's script world, and the relay script, which only the top frame of the app's own pages gets.
inline constexpr const char* ipc_message_handler = "parchmint_ipc";
// Where the relay of each new document registers the secret it made for that document's bridge.
inline constexpr const char* ipc_document_handler = "parchmint_ipc_document";
inline constexpr const char* ipc_script_world = "parchmint-ipc";

struct MessageChannel {
  std::string relay_script;
  // gboolean (WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply*, gpointer data)
  GCallback on_message;
  // gboolean (WebKitUserContentManager*, JSCValue* token, WebKitScriptMessageReply*, gpointer data)
  GCallback on_document;
  gpointer data;
};

// A new (floating) web view; `scripts` run at every load of one of the app's own pages in the
// main frame, in this order. No other page gets any of them.
[[nodiscard]] WebKitWebView* create_webview(WebKitWebContext* web_context, const context::WindowSettings& settings,
                                            const std::vector<std::string>& scripts, const MessageChannel& channel);

}  // namespace shell::webview
