#include "shell/bridge/message_endpoint.h"

#include <memory>
#include <string>
#include <utility>

#include "shell/bridge/ipc_message.h"
#include "shell/bridge/reply_on_main.h"
#include "shell/gobject_ptr.h"
#include "shell/webview/app_scheme.h"

namespace shell::bridge {

namespace {

struct ReplyUnref {
  void operator()(WebKitScriptMessageReply* reply) const { webkit_script_message_reply_unref(reply); }
};
using ReplyPtr = std::unique_ptr<WebKitScriptMessageReply, ReplyUnref>;

struct MessageReply {
  ReplyPtr reply;
  GObjectPtr<JSCContext> context;
};

// The relay hands the text on as it is: "+" and the value, or "-" and the rejection value.
void return_reply(MessageReply& reply, ipc::Answer answer) {
  bool rejected = !answer.has_value();
  const nlohmann::json& value = rejected ? answer.error() : *answer;
  std::string text = rejected ? "-" : "+";
  text += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  auto returned = GObjectPtr<JSCValue>::adopt(jsc_value_new_string(reply.context.get(), text.c_str()));
  webkit_script_message_reply_return_value(reply.reply.get(), returned.get());
}

}  // namespace

void serve_ipc_message(WebKitWebView* view, JSCValue* message, WebKitScriptMessageReply* reply, ViewState& state,
                       const AppHandle& app, const Dispatch& dispatch) {
  ipc::ReplyChannel channel = reply_on_main(
      MessageReply{ReplyPtr(webkit_script_message_reply_ref(reply)),
                   GObjectPtr<JSCContext>::retain(jsc_value_get_context(message))},
      return_reply);
  // Only the app's own pages have a relay, but the view may have moved on to another page since
  // the message was sent: a call counts as local only while the view still shows our origin.
  const char* page = webkit_web_view_get_uri(view);
  std::string_view page_url = page ? page : "";
  bool local = webview::is_app_url(page_url);
  ipc::CommandCall call{std::string(), nlohmann::json(), std::move(channel), app};
  if (!jsc_value_is_string(message)) return call.reply.reject(text::bad_request);
  GBytesPtr body(jsc_value_to_string_as_bytes(message));
  gsize size = 0;
  const auto* data = body ? static_cast<const char*>(g_bytes_get_data(body.get(), &size)) : nullptr;
  auto parsed = parse_ipc_message(std::string_view(data ? data : "", data ? size : 0));
  if (!parsed) return call.reply.reject(parsed.error() == MessageError::not_json ? text::bad_json : text::bad_request);
  call.name = std::move(parsed->name);
  // A remote caller is refused by the gate whatever it sent: its arguments go no further.
  if (local) call.payload = std::move(parsed->args);
  gate::Caller caller{state.window_label, state.webview_label,
                      local ? acl::CallOrigin::local() : acl::CallOrigin::remote(std::string(page_url))};
  dispatch(call, caller);
}

}  // namespace shell::bridge
