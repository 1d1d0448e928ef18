// handover_peer <count> <bytes> [<last>]: calls the running instance's hand-over once, as any
// local program on the session bus may: <count> arguments of <bytes> bytes each, then <last>
// when given, from the working directory "/". Prints "answered", or the error's D-Bus name and
// message. Ends with status 0 once answered either way, 1 when there was no bus to call on.
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: handover_peer <count> <bytes> [<last>]\n");
    return 2;
  }
  const std::size_t count = std::strtoul(argv[1], nullptr, 10);
  const std::string argument(std::strtoul(argv[2], nullptr, 10), 'a');
  std::vector<const char*> texts(count, argument.c_str());
  if (argc > 3) texts.push_back(argv[3]);
  GError* error = nullptr;
  GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!connection) {
    std::fprintf(stderr, "no session bus: %s\n", error->message);
    return 1;
  }
  GVariant* parameters =
      g_variant_new("(@ass)", g_variant_new_strv(texts.data(), static_cast<gssize>(texts.size())), "/");
  GVariant* reply = g_dbus_connection_call_sync(
      connection, "org.app_parchmint_desktop.SingleInstance", "/org/app_parchmint_desktop/SingleInstance",
      "org.SingleInstance.DBus", "ExecuteCallback", parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 60000, nullptr, &error);
  if (reply) {
    std::printf("answered\n");
    g_variant_unref(reply);
  } else {
    char* name = g_dbus_error_get_remote_error(error);
    g_dbus_error_strip_remote_error(error);
    std::printf("%s: %s\n", name ? name : "(local)", error->message);
    g_free(name);
    g_error_free(error);
  }
  g_object_unref(connection);
  return 0;
}
