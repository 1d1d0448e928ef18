// The bare program's web process extension: it maps the memory the host shares with it and
// copies it into an ArrayBuffer of the page, one memcpy in the web process. (An ArrayBuffer over
// the mapping itself would need the engine's primitive gigacage off, which the web process
// refuses with a fatal error.) Loaded only in the download mode.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include <gio/gunixfdlist.h>
#include <webkit2/webkit-web-extension.h>

namespace {

// Hands the page its bytes through window.__bareTakeBytes before answering the host.
void give_to_page(WebKitWebPage* page, int fd, gsize size) {
  auto* context = static_cast<JSCContext*>(g_object_get_data(G_OBJECT(page), "bare-context"));
  if (!context) return;
  void* data = mmap(nullptr, size, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
  if (data == MAP_FAILED) return;
  JSCValue* global = jsc_context_get_global_object(context);
  JSCValue* constructor = jsc_value_object_get_property(global, "ArrayBuffer");
  JSCValue* buffer = jsc_value_constructor_call(constructor, G_TYPE_DOUBLE, static_cast<double>(size), G_TYPE_NONE);
  g_object_unref(constructor);
  gsize room = 0;
  void* into = jsc_value_array_buffer_get_data(buffer, &room);
  if (into && room == size) {
    // The buffer's pages are still untouched: filling them as 2 MiB pages costs a third of 4 KiB ones.
    auto start = (reinterpret_cast<std::uintptr_t>(into) + 0x1fffff) & ~std::uintptr_t{0x1fffff};
    auto end = (reinterpret_cast<std::uintptr_t>(into) + size) & ~std::uintptr_t{0x1fffff};
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    std::memcpy(into, data, size);
  }
  munmap(data, size);
  JSCValue* take = jsc_value_object_get_property(global, "__bareTakeBytes");
  if (jsc_value_is_function(take)) g_object_unref(jsc_value_function_call(take, JSC_TYPE_VALUE, buffer, G_TYPE_NONE));
  g_object_unref(take);
  g_object_unref(global);
  g_object_unref(buffer);
}

gboolean on_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), "bare-shared-bytes") != 0) return FALSE;
  GUnixFDList* fds = webkit_user_message_get_fd_list(message);
  GVariant* parameters = webkit_user_message_get_parameters(message);
  int fd = fds ? g_unix_fd_list_get(fds, 0, nullptr) : -1;
  if (fd >= 0 && parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_UINT64)) {
    give_to_page(page, fd, g_variant_get_uint64(parameters));
  }
  if (fd >= 0) close(fd);
  webkit_user_message_send_reply(message, webkit_user_message_new("bare-shared-bytes", nullptr));
  return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_message), nullptr);
}

// The page's own script context, kept on the page each time its top frame gets a new window.
void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  g_object_set_data_full(G_OBJECT(page), "bare-context", webkit_frame_get_js_context_for_script_world(frame, world),
                         g_object_unref);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
}
