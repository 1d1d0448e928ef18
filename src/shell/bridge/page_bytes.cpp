/*
 * Hands the descriptor of a byte answer to the web process extension in a user message and reports
 * the result through a callback. Each send gets a new id. It passes a heap-allocated Sending to
 * the asynchronous send, and on_replied takes that back. done gets the id only when the reply's
 * parameters have the expected type and hold true.
 */
#include "bridge/page_bytes.h"

#include <memory>
#include <utility>

#include <gio/gunixfdlist.h>

#include "bridge/texts.h"
#include "gobject_ptr.h"
#include "web_extension/byte_message.h"

namespace shell::bridge {

namespace {

struct Sending {
  std::uint64_t id;
  BytesSent done;
};

void on_replied(GObject* view, GAsyncResult* result, gpointer data) {
  // Taking ownership here frees the Sending on every path, whether the send worked or not.
  std::unique_ptr<Sending> sending(static_cast<Sending*>(data));
  GError* raw = nullptr;
  auto reply = GObjectPtr<WebKitUserMessage>::adopt(
      webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, &raw));
  GErrorPtr error(raw);
  GVariant* taken = reply ? webkit_user_message_get_parameters(reply.get()) : nullptr;
  if (!taken || !g_variant_is_of_type(taken, G_VARIANT_TYPE(web_extension::byte_reply_parameters)) ||
      !g_variant_get_boolean(taken)) {
    return sending->done(std::unexpected(text::bytes_undelivered));
  }
  sending->done(sending->id);
}

}  // namespace

void send_bytes_to_page(WebKitWebView* view, FileDescriptor fd, std::uint64_t size, BytesSent done) {
  static std::uint64_t next_id = 1;  // main thread only
  std::uint64_t id = next_id++;
  // The fd list becomes the owner of the descriptor, so it is released from the FileDescriptor to
  // keep it from being closed twice.
  int descriptor = fd.release();
  auto fds = GObjectPtr<GUnixFDList>::adopt(g_unix_fd_list_new_from_array(&descriptor, 1));
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(
      web_extension::byte_message, g_variant_new(web_extension::byte_message_parameters, guint64{id}, guint64{size}), fds.get());
  webkit_web_view_send_message_to_page(view, message, nullptr, on_replied, new Sending{id, std::move(done)});
}

}  // namespace shell::bridge
