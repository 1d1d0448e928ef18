// How the requests and messages of a page reach the gate.
#include "app/running_application.h"

#include <cstring>

#include "bridge/ipc_endpoint.h"
#include "bridge/ipc_request.h"
#include "bridge/message_endpoint.h"
#include "webview/asset_scheme.h"

namespace shell::app {

// Only requests on the IPC path with a method other than GET are treated as calls; everything
// else, GET included, is served from the assets.
void RunningApplication::serve_request(WebKitURISchemeRequest* request, gpointer self) {
  auto& app = *static_cast<RunningApplication*>(self);
  const char* path = webkit_uri_scheme_request_get_path(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (path && bridge::is_ipc_path(path) && method && std::strcmp(method, "GET") != 0) {
    // A request from a view with no open window is passed on with no view state.
    OpenWindow* open = app.find_view(webkit_uri_scheme_request_get_web_view(request));
    bridge::serve_ipc_request(request, open ? &open->state : nullptr, app.handle_,
                              [&app](ipc::CommandCall& call, const gate::Caller& caller) { app.dispatch(call, caller); });
    return;
  }
  webview::serve_asset(request, *app.context_.assets);
}

gboolean RunningApplication::on_ipc_message(WebKitUserContentManager*, JSCValue* message,
                                            WebKitScriptMessageReply* reply, gpointer entry) {
  auto* open = static_cast<OpenWindow*>(entry);
  RunningApplication& app = *open->owner;
  bridge::serve_ipc_message(open->view, message, reply, open->state, app.handle_,
                            [&app](ipc::CommandCall& call, const gate::Caller& caller) { app.dispatch(call, caller); });
  // Returning TRUE claims the message, leaving the reply to serve_ipc_message.
  return TRUE;
}

gboolean RunningApplication::on_document_token(WebKitUserContentManager*, JSCValue* token,
                                               WebKitScriptMessageReply* reply, gpointer entry) {
  auto* open = static_cast<OpenWindow*>(entry);
  bridge::register_document_token(open->view, token, open->state);
  // Once the token is registered the page is answered with null.
  auto none = GObjectPtr<JSCValue>::adopt(jsc_value_new_null(jsc_value_get_context(token)));
  webkit_script_message_reply_return_value(reply, none.get());
  return TRUE;
}

void RunningApplication::dispatch(ipc::CommandCall& call, const gate::Caller& caller) {
  // Every call goes through the gate with the authority, the plugin map and the handler, with this
  // object as the runtime.
  gate::route_call(call, caller, *context_.authority, plugin_map_, handler_, *this);
}

gboolean RunningApplication::drop_idle_uploads(gpointer self) {
  auto now = bridge::UploadAssembler::Clock::now();
  // As a repeating source it drops idle uploads of every window on each run; G_SOURCE_CONTINUE
  // keeps it scheduled.
  for (const auto& open : static_cast<RunningApplication*>(self)->windows_) open->state.uploads.drop_idle(now);
  return G_SOURCE_CONTINUE;
}

}  // namespace shell::app
