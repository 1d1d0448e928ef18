#include "plugins/dialog/portal_chooser.h"

#include <atomic>
#include <memory>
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
constexpr const char* request_interface = "org.freedesktop.portal.Request";
constexpr guint32 response_success = 0;

// Shared by the callbacks of the bus, the method call and the answer's subscription, each holding
// a reference of its own, so a call dismissed halfway is never freed under one of them.
struct PortalCall {
  GObjectPtr<GDBusConnection> bus;
  std::string parent;
  ChooserRequest request;
  std::string request_path;
  guint subscription = 0;
  PortalHandler done;
  bool dismissed = false;

  void unsubscribe() {
    if (subscription != 0) g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
    subscription = 0;
  }
  // Ends the call: the handler runs, at most once.
  void finish(std::optional<Picked> answer) {
    unsubscribe();
    if (auto handler = std::exchange(done, nullptr)) handler(std::move(answer));
  }
  // The portal takes its chooser away once its request object is closed.
  void close_request() const {
    g_dbus_connection_call(bus.get(), portal_name, request_path.c_str(), request_interface, "Close", nullptr, nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
  }
};

using CallRef = std::shared_ptr<PortalCall>;

// A reference of its own for a callback's user data; the callback takes it back.
gpointer hold(const CallRef& call) { return new CallRef(call); }
CallRef take(gpointer data) {
  std::unique_ptr<CallRef> held(static_cast<CallRef*>(data));
  return std::move(*held);
}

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
  auto& call = *static_cast<CallRef*>(data);
  guint32 response = 2;
  GVariant* results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &response, &results);
  Picked picked = response == response_success ? portal_picked_paths(results) : std::nullopt;
  g_variant_unref(results);
  call->finish(std::optional<Picked>(std::in_place, std::move(picked)));
}

// The subscription holds a reference until it is ended, which finishing the call does.
void subscribe(const CallRef& call, std::string path) {
  call->unsubscribe();
  call->request_path = std::move(path);
  call->subscription = g_dbus_connection_signal_subscribe(
      call->bus.get(), portal_name, request_interface, "Response", call->request_path.c_str(), nullptr,
      G_DBUS_SIGNAL_FLAGS_NO_MATCH_RULE, on_response, hold(call), [](gpointer data) { take(data); });
}

void on_called(GObject* source, GAsyncResult* result, gpointer data) {
  CallRef call = take(data);
  GError* raw = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw);
  GErrorPtr error(raw);
  if (!reply) return call->finish(std::nullopt);
  const char* handle = nullptr;
  g_variant_get(reply, "(&o)", &handle);
  if (call->dismissed) {
    // Dismissed while the portal was asked: its chooser may have opened after the first close.
    call->request_path = handle;
    call->close_request();
  } else if (call->request_path != handle) {
    subscribe(call, handle);  // older portals choose the request object themselves
  }
  g_variant_unref(reply);
}

// The portal answers on an object named after our bus name and a token of ours; listening there
// before the call leaves no gap in which the answer could pass unheard.
void on_bus(GObject*, GAsyncResult* result, gpointer data) {
  CallRef call = take(data);
  GError* raw = nullptr;
  call->bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_finish(result, &raw));
  GErrorPtr error(raw);
  if (!call->bus) return call->finish(std::nullopt);
  if (call->dismissed) return;
  static std::atomic<unsigned> counter{0};
  const std::string token = "parchmint" + std::to_string(++counter);
  std::string sender = g_dbus_connection_get_unique_name(call->bus.get()) + 1;  // without the leading ':'
  for (char& c : sender) c = c == '.' ? '_' : c;
  subscribe(call, std::string(portal_path) + "/request/" + sender + "/" + token);
  const ChooserRequest& request = call->request;
  const char* method = request.action == ChooserAction::save ? "SaveFile" : "OpenFile";
  GVariant* parameters =
      g_variant_new("(ss@a{sv})", call->parent.c_str(), request.title.c_str(), portal_options(request, token));
  g_dbus_connection_call(call->bus.get(), portal_name, portal_path, chooser_interface, method, parameters,
                         G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_called, hold(call));
}

}  // namespace

DialogTurn::Dismiss show_portal_chooser(GtkWindow* parent, const ChooserRequest& request, PortalHandler done) {
  auto call = std::make_shared<PortalCall>();
  call->parent = parent_handle(parent);
  call->request = request;
  call->done = std::move(done);
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, on_bus, hold(call));
  return [open = std::weak_ptr<PortalCall>(call)] {
    auto call = open.lock();
    if (!call || !call->done) return;
    call->dismissed = true;
    // Closed now when the chooser's request object is known; once the portal names it otherwise.
    if (!call->request_path.empty()) call->close_request();
    call->finish(std::optional<Picked>(std::in_place, std::nullopt));
  };
}

}  // namespace shell::dialog
