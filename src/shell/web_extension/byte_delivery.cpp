// The web process side of byte answers: the host sends a descriptor, and its bytes are read once,
// straight into a fresh ArrayBuffer of the page, which the page's bridge takes under the answer's
// id. The engine's scheme responses reach the page 8 KiB at a time; this road has no such cap.
// (An ArrayBuffer over a mapping would need the engine's primitive gigacage off, which the web
// process refuses, so one read into the page's own memory is the floor.)

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <gio/gunixfdlist.h>
#include <webkit2/webkit-web-extension.h>

#include "file_descriptor.h"
#include "gobject_ptr.h"
#include "web_extension/byte_message.h"
#include "webview/app_scheme.h"

namespace {

// What the page of each web page had when its top frame got its window, before any page script:
// its main world's context and that world's own ArrayBuffer constructor.
constexpr const char* context_key = "parchmint-main-context";
constexpr const char* constructor_key = "parchmint-array-buffer";

using shell::GObjectPtr;

// A fresh ArrayBuffer of `size` bytes in the page, its memory still untouched.
GObjectPtr<JSCValue> new_buffer(JSCContext* context, JSCValue* constructor, std::size_t size) {
  auto buffer = GObjectPtr<JSCValue>::adopt(
      jsc_value_constructor_call(constructor, G_TYPE_DOUBLE, static_cast<double>(size), G_TYPE_NONE));
  if (jsc_context_get_exception(context)) jsc_context_clear_exception(context);
  if (!buffer || !jsc_value_is_array_buffer(buffer.get())) return {};
  return buffer;
}

void* buffer_data(JSCValue* buffer, std::size_t size) {
  gsize room = 0;
  void* data = jsc_value_array_buffer_get_data(buffer, &room);
  return data && room == size ? data : nullptr;
}

// Filling fresh memory as 2 MiB pages costs a third of filling it as 4 KiB ones.
void prefer_huge_pages(void* data, std::size_t size) {
  auto start = (reinterpret_cast<std::uintptr_t>(data) + 0x1fffff) & ~std::uintptr_t{0x1fffff};
  auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~std::uintptr_t{0x1fffff};
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

// Reads from offset 0 until `size` bytes or the end; -1 on a read error. Reads of a few MiB
// each fill the buffer about four times as fast as one read of the whole file.
gssize read_all(int fd, std::uint8_t* into, std::size_t size) {
  constexpr std::size_t piece = std::size_t{4} << 20;
  std::size_t filled = 0;
  while (filled < size) {
    ssize_t got = pread(fd, into + filled, std::min(piece, size - filled), static_cast<off_t>(filled));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return static_cast<gssize>(filled);
}

bool on_app_page(WebKitWebPage* page) {
  const char* uri = webkit_web_page_get_uri(page);
  return uri && shell::webview::is_app_url(uri);
}

// Fills a buffer of the page with the descriptor's bytes and hands it to the bridge.
bool deliver(WebKitWebPage* page, int fd, std::uint64_t id, std::uint64_t size) {
  auto* context = static_cast<JSCContext*>(g_object_get_data(G_OBJECT(page), context_key));
  auto* constructor = static_cast<JSCValue*>(g_object_get_data(G_OBJECT(page), constructor_key));
  if (!context || !constructor || !on_app_page(page)) return false;
  auto buffer = new_buffer(context, constructor, size);
  if (!buffer) return false;
  auto* data = static_cast<std::uint8_t*>(buffer_data(buffer.get(), size));
  if (!data && size > 0) return false;
  prefer_huge_pages(data, size);
  gssize got = read_all(fd, data, size);
  if (got < 0) return false;
  if (static_cast<std::uint64_t>(got) < size) {
    // The file shrank since the host opened it: the page gets what was there.
    auto shorter = new_buffer(context, constructor, static_cast<std::size_t>(got));
    if (!shorter) return false;
    auto* into = buffer_data(shorter.get(), static_cast<std::size_t>(got));
    if (got > 0 && !into) return false;
    if (got > 0) std::memcpy(into, data, static_cast<std::size_t>(got));
    buffer = std::move(shorter);
  }
  // The bridge's object is frozen and non-configurable on the window from document start on, so
  // no page script can stand in for it.
  auto global = GObjectPtr<JSCValue>::adopt(jsc_context_get_global_object(context));
  auto bridge = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(global.get(), "__PARCHMINT_IPC__"));
  if (!jsc_value_is_object(bridge.get())) return false;
  auto take = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(bridge.get(), "takeBytes"));
  if (!jsc_value_is_function(take.get())) return false;
  auto taken = GObjectPtr<JSCValue>::adopt(jsc_value_function_call(
      take.get(), G_TYPE_DOUBLE, static_cast<double>(id), JSC_TYPE_VALUE, buffer.get(), G_TYPE_NONE));
  if (jsc_context_get_exception(context)) {
    jsc_context_clear_exception(context);
    return false;
  }
  return taken && jsc_value_is_boolean(taken.get()) && jsc_value_to_boolean(taken.get());
}

gboolean on_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), shell::web_extension::byte_message) != 0) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  GUnixFDList* fds = webkit_user_message_get_fd_list(message);
  bool delivered = false;
  if (parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE(shell::web_extension::byte_message_parameters)) &&
      fds && g_unix_fd_list_get_length(fds) == 1) {
    shell::FileDescriptor descriptor(g_unix_fd_list_get(fds, 0, nullptr));
    guint64 id = 0;
    guint64 size = 0;
    g_variant_get(parameters, shell::web_extension::byte_message_parameters, &id, &size);
    delivered = descriptor.get() >= 0 && deliver(page, descriptor.get(), id, size);
  }
  webkit_user_message_send_reply(
      message, webkit_user_message_new(shell::web_extension::byte_message, g_variant_new_boolean(delivered)));
  return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_message), nullptr);
}

// Each new document of a top frame: its context and its ArrayBuffer, taken before any page script
// runs and could replace the global.
void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  auto global = GObjectPtr<JSCValue>::adopt(jsc_context_get_global_object(context));
  JSCValue* constructor = jsc_value_object_get_property(global.get(), "ArrayBuffer");
  g_object_set_data_full(G_OBJECT(page), context_key, context, g_object_unref);
  g_object_set_data_full(G_OBJECT(page), constructor_key, constructor, g_object_unref);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
}
