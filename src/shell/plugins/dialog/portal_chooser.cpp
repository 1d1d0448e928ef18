#include "plugins/dialog/portal_chooser.h"

#include <atomic>
#include <string>
#include <utility>

#include <gio/gio.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "gobject_ptr.h"
#include "plugins/dialog/portal_options.h"

namespace shell::dialog {
namespace {

constexpr const char* portal_name = "org.freedesktop.portal.Desktop";
constexpr const char* portal_path = "/org/freedesktop/portal/desktop";
constexpr const char* chooser_interface = "org.freedesktop.portal.FileChooser";
constexpr guint32 response_success = 0;

struct PortalCall {
  GObjectPtr<GDBusConnection> bus;
  std::string parent;
  ChooserRequest request;
  std::string request_path;
  guint subscription = 0;
  PortalHandler done;

  void unsubscribe() {
    if (subscription != 0) g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
    subscription = 0;
  }
  // Ends the call: the handler runs, then the record goes.
  void finish(std::optional<Picked> answer) {
    unsubscribe();
    auto handler = std::move(done);
    delete this;
    handler(std::move(answer));
  }
};

// The portal names the window it is modal to as "x11:<window id in hex>"; elsewhere it gets none.
std::string parent_handle(GtkWindow* parent) {
#ifdef GDK_WINDOWING_X11
  GdkWindow* window = parent ? gtk_widget_get_window(GTK_WIDGET(parent)) : nullptr;
  if (window && GDK_IS_X11_WINDOW(window)) {
    GCharPtr handle(g_strdup_printf("x11:%lx", static_cast<unsigned long>(gdk_x11_window_get_xid(window))));
    return handle.get();
  }
#else
  (void)parent;
#endif
  return {};
}

void on_response(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                 gpointer data) {
  auto* call = static_cast<PortalCall*>(data);
  guint32 response = 2;
  GVariant* results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &response, &results);
  Picked picked = response == response_success ? portal_picked_paths(results) : std::nullopt;
  g_variant_unref(results);
  call->finish(std::optional<Picked>(std::in_place, std::move(picked)));
}

void subscribe(PortalCall& call, std::string path) {
  call.unsubscribe();
  call.request_path = std::move(path);
  call.subscription = g_dbus_connection_signal_subscribe(call.bus.get(), portal_name, "org.freedesktop.portal.Request",
                                                         "Response", call.request_path.c_str(), nullptr,
                                                         G_DBUS_SIGNAL_FLAGS_NO_MATCH_RULE, on_response, &call, nullptr);
}

void on_called(GObject* source, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<PortalCall*>(data);
  GError* raw = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw);
  GErrorPtr error(raw);
  if (!reply) return call->finish(std::nullopt);
  const char* handle = nullptr;
  g_variant_get(reply, "(&o)", &handle);
  // Older portals choose the request object themselves.
  if (call->request_path != handle) subscribe(*call, handle);
  g_variant_unref(reply);
}

// The portal answers on an object named after our bus name and a token of ours; listening there
// before the call leaves no gap in which the answer could pass unheard.
void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<PortalCall*>(data);
  GError* raw = nullptr;
  call->bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_finish(result, &raw));
  GErrorPtr error(raw);
  if (!call->bus) return call->finish(std::nullopt);
  static std::atomic<unsigned> counter{0};
  const std::string token = "parchmint" + std::to_string(++counter);
  std::string sender = g_dbus_connection_get_unique_name(call->bus.get()) + 1;  // without the leading ':'
  for (char& c : sender) c = c == '.' ? '_' : c;
  subscribe(*call, std::string(portal_path) + "/request/" + sender + "/" + token);
  const ChooserRequest& request = call->request;
  const char* method = request.action == ChooserAction::save ? "SaveFile" : "OpenFile";
  GVariant* parameters =
      g_variant_new("(ss@a{sv})", call->parent.c_str(), request.title.c_str(), portal_options(request, token));
  g_dbus_connection_call(call->bus.get(), portal_name, portal_path, chooser_interface, method, parameters,
                         G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_called, call);
}

}  // namespace

void show_portal_chooser(GtkWindow* parent, const ChooserRequest& request, PortalHandler done) {
  auto* call = new PortalCall{};
  call->parent = parent_handle(parent);
  call->request = request;
  call->done = std::move(done);
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, call);
}

}  // namespace shell::dialog
