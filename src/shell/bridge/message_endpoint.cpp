/*
 * Turns a message from a page's relay into a command call and sends the answer back as that
 * message's reply. serve_ipc_message makes the reply channel first, then parses the message,
 * decides the call's origin from the page the view shows now, and passes everything to take_call.
 * Later, return_reply runs on the main loop. It returns JSON as text. For bytes, it first sends
 * them to the page through send_bytes_to_page, and the reply carries only the id under which the
 * bridge holds them. register_document_token records the secret of a new app document.
 */
#include "bridge/message_endpoint.h"

#include <memory>
#include <string>
#include <utility>

#include "bridge/answer_encoding.h"
#include "bridge/ipc_message.h"
#include "bridge/memory_file.h"
#include "bridge/page_bytes.h"
#include "bridge/reply_on_main.h"
#include "bridge/texts.h"
#include "gobject_ptr.h"
#include "webview/app_scheme.h"

namespace shell::bridge {

namespace {

// The reply is referenced in serve_ipc_message and released here when its MessageReply is
// destroyed, whenever the answer comes.
struct ReplyUnref {
  void operator()(WebKitScriptMessageReply* reply) const { webkit_script_message_reply_unref(reply); }
};
using ReplyPtr = std::unique_ptr<WebKitScriptMessageReply, ReplyUnref>;

// Everything an answer needs later: the reply to complete, the script context its string values
// are made in, and a view handle that can come back empty, which return_bytes checks.
struct MessageReply {
  ReplyPtr reply;
  GObjectPtr<JSCContext> context;
  GWeakPtr<WebKitWebView> view;
};

// Every answer, refusals included, goes back as one JavaScript string made in the context the
// message came from.
void return_text(MessageReply& reply, const std::string& text) {
  auto returned = GObjectPtr<JSCValue>::adopt(jsc_value_new_string(reply.context.get(), text.c_str()));
  webkit_script_message_reply_return_value(reply.reply.get(), returned.get());
}

// A refusal is the rejection sentence wrapped by relay_reply, so the relay sees it in the same
// form as any other reply.
void refuse(MessageReply& reply, std::string_view why) { return_text(reply, relay_reply(rejection_text(why))); }

// A view without a URI gives empty text, so callers always compare against a string.
std::string_view page_url(WebKitWebView* view) {
  const char* page = webkit_web_view_get_uri(view);
  return page ? page : "";
}

// The bytes reach the bridge before the call's answer names them, and only while the view still
// shows one of the app's own pages.
void return_bytes(MessageReply& reply, FileDescriptor fd, std::uint64_t size) {
  auto view = reply.view.get();
  // The reply moves into the send callback, so it stays alive until the extension has answered and
  // is completed exactly there.
  if (!view || !webview::is_app_url(page_url(view.get()))) return refuse(reply, text::page_gone);
  send_bytes_to_page(view.get(), std::move(fd), size,
                     [reply = std::move(reply)](std::expected<std::uint64_t, std::string_view> sent) mutable {
                       if (!sent) return refuse(reply, sent.error());
                       return_text(reply, relay_bytes_reply(*sent));
                     });
}

// encode_answer gives one of three forms: JSON text answered at once, an existing file sent as
// bytes, or bytes in memory that must first become a memory file.
void return_reply(MessageReply& reply, ipc::Answer answer) {
  EncodedAnswer encoded = encode_answer(std::move(answer));
  if (auto* json = std::get_if<JsonText>(&encoded)) return return_text(reply, relay_reply(*json));
  if (auto* file = std::get_if<ipc::FileBytes>(&encoded)) return return_bytes(reply, std::move(file->fd), file->size);
  const auto& bytes = std::get<ipc::Bytes>(encoded);
  auto memory = memory_file(bytes);
  // The reply is completed even when no memory file could be made, so the page's promise does not
  // hang.
  if (!memory) return refuse(reply, text::bytes_unprepared);
  return_bytes(reply, std::move(*memory), bytes.size());
}

}  // namespace

void serve_ipc_message(WebKitWebView* view, JSCValue* message, WebKitScriptMessageReply* reply, ViewState& state,
                       const AppHandle& app, const Dispatch& dispatch) {
  // The channel is built before any check, so every early exit below still answers through the
  // main loop, and an unanswered channel turns into a rejection.
  ipc::ReplyChannel channel = reply_on_main(
      MessageReply{ReplyPtr(webkit_script_message_reply_ref(reply)),
                   GObjectPtr<JSCContext>::retain(jsc_value_get_context(message)), GWeakPtr<WebKitWebView>(view)},
      return_reply);
  if (!jsc_value_is_string(message)) return channel.reject(text::bad_request);
  GBytesPtr body(jsc_value_to_string_as_bytes(message));
  gsize size = 0;
  const auto* data = body ? static_cast<const char*>(g_bytes_get_data(body.get(), &size)) : nullptr;
  // A missing body is parsed as empty text instead of being read through a null pointer.
  auto parsed = parse_ipc_message(std::string_view(data ? data : "", data ? size : 0));
  if (!parsed) return channel.reject(message_error_sentence(parsed.error()));
  // Only the app's own pages have a relay, but the view may have moved on to another page since
  // the message was sent: a call counts as local only while the view still shows our origin.
  std::string_view page = page_url(view);
  acl::CallOrigin origin =
      webview::is_app_url(page) ? acl::CallOrigin::local() : acl::CallOrigin::remote(std::string(page));
  // receive refers to the local parsed value, so it can only be called while take_call runs.
  // Without an upload id the parsed args are the whole input. With one, the args are paired with
  // the upload whose bytes came earlier.
  auto receive = [&parsed]() -> std::expected<Received, std::string_view> {
    if (!parsed->upload) return Received(std::move(parsed->args));
    return ByteArgs{std::move(parsed->args), UploadId{*parsed->upload}};
  };
  IncomingCall call{std::move(parsed->name), std::move(origin), &state, std::move(channel)};
  take_call(std::move(call), receive, app, dispatch);
}

void register_document_token(WebKitWebView* view, JSCValue* message, ViewState& state) {
  // Only an app page may register a token, and only from a string message; register_token then
  // refuses a second token or one that is malformed.
  if (!webview::is_app_url(page_url(view)) || !jsc_value_is_string(message)) return;
  GCharPtr token(jsc_value_to_string(message));
  // A null string becomes empty text, and register_token refuses it because its length is not 32.
  state.register_token(token ? token.get() : "");
}

}  // namespace shell::bridge
