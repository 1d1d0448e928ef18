#include "bridge/message_endpoint.h"

#include <memory>
#include <string>
#include <utility>

#include "bridge/ipc_message.h"
#include "bridge/memory_file.h"
#include "bridge/page_bytes.h"
#include "bridge/reply_on_main.h"
#include "gobject_ptr.h"
#include "webview/app_scheme.h"

namespace shell::bridge {

namespace {

struct ReplyUnref {
  void operator()(WebKitScriptMessageReply* reply) const { webkit_script_message_reply_unref(reply); }
};
using ReplyPtr = std::unique_ptr<WebKitScriptMessageReply, ReplyUnref>;

struct MessageReply {
  ReplyPtr reply;
  GObjectPtr<JSCContext> context;
  GWeakPtr<WebKitWebView> view;
};

void return_text(MessageReply& reply, const std::string& text) {
  auto returned = GObjectPtr<JSCValue>::adopt(jsc_value_new_string(reply.context.get(), text.c_str()));
  webkit_script_message_reply_return_value(reply.reply.get(), returned.get());
}

std::string json_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string_view page_url(WebKitWebView* view) {
  const char* page = webkit_web_view_get_uri(view);
  return page ? page : "";
}

// The bytes reach the bridge before the call's answer names them, and only while the view still
// shows one of the app's own pages.
void return_bytes(MessageReply& reply, FileDescriptor fd, std::uint64_t size) {
  auto view = reply.view.get();
  if (!view || !webview::is_app_url(page_url(view.get()))) return return_text(reply, "-" + json_text(text::page_gone));
  send_bytes_to_page(view.get(), std::move(fd), size,
                     [reply = std::move(reply)](std::expected<std::uint64_t, std::string_view> sent) mutable {
                       if (!sent) return return_text(reply, "-" + json_text(sent.error()));
                       return_text(reply, "=" + std::to_string(*sent));
                     });
}

// The relay hands the text on as it is: "+" and the value, "-" and the rejection value, or "="
// and the id under which the bridge already holds a byte answer.
void return_reply(MessageReply& reply, ipc::Answer answer) {
  if (!answer) return return_text(reply, "-" + json_text(answer.error()));
  if (auto* value = std::get_if<nlohmann::json>(&*answer)) return return_text(reply, "+" + json_text(*value));
  if (auto* file = std::get_if<ipc::FileBytes>(&*answer)) return return_bytes(reply, std::move(file->fd), file->size);
  const auto& bytes = std::get<ipc::Bytes>(*answer);
  auto memory = memory_file(bytes);
  if (!memory) return return_text(reply, "-" + json_text(text::bytes_unprepared));
  return_bytes(reply, std::move(*memory), bytes.size());
}

}  // namespace

void serve_ipc_message(WebKitWebView* view, JSCValue* message, WebKitScriptMessageReply* reply, ViewState& state,
                       const AppHandle& app, const Dispatch& dispatch) {
  ipc::ReplyChannel channel = reply_on_main(
      MessageReply{ReplyPtr(webkit_script_message_reply_ref(reply)),
                   GObjectPtr<JSCContext>::retain(jsc_value_get_context(message)), GWeakPtr<WebKitWebView>(view)},
      return_reply);
  // Only the app's own pages have a relay, but the view may have moved on to another page since
  // the message was sent: a call counts as local only while the view still shows our origin.
  std::string_view page = page_url(view);
  bool local = webview::is_app_url(page);
  ipc::CommandCall call{std::string(), nlohmann::json(), std::move(channel), app};
  if (!jsc_value_is_string(message)) return call.reply.reject(text::bad_request);
  GBytesPtr body(jsc_value_to_string_as_bytes(message));
  gsize size = 0;
  const auto* data = body ? static_cast<const char*>(g_bytes_get_data(body.get(), &size)) : nullptr;
  auto parsed = parse_ipc_message(std::string_view(data ? data : "", data ? size : 0));
  if (!parsed) return call.reply.reject(message_error_sentence(parsed.error()));
  call.name = std::move(parsed->name);
  // A remote caller is refused by the gate whatever it sent: its arguments go no further, and no
  // upload of the view is touched.
  if (local && parsed->upload) {
    auto taken = state.uploads.take(*parsed->upload);
    if (!taken) return call.reply.reject(taken.error());
    call.payload = std::move(*taken);
    call.byte_args = std::move(parsed->args);
  } else if (local) {
    call.payload = std::move(parsed->args);
  }
  gate::Caller caller{state.window_label, state.webview_label,
                      local ? acl::CallOrigin::local() : acl::CallOrigin::remote(std::string(page))};
  dispatch(call, caller);
}

void register_document_token(WebKitWebView* view, JSCValue* message, ViewState& state) {
  if (!webview::is_app_url(page_url(view)) || !jsc_value_is_string(message)) return;
  GCharPtr token(jsc_value_to_string(message));
  state.register_token(token ? token.get() : "");
}

}  // namespace shell::bridge
