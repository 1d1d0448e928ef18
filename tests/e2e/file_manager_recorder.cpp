// file_manager_recorder <file>: a file manager on the session bus that only records. It owns the
// FileManager1 name, appends "ready" to the file once it does, then one line per item that a
// ShowItems call asks it to show.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gio/gio.h>

namespace {

// Only interfaces[0] is registered in bus_acquired, so ShowItems must stay in the first interface
// declared here.
constexpr const char* interface_xml = R"(<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems">
      <arg type="as" name="uris" direction="in"/>
      <arg type="s" name="startup_id" direction="in"/>
    </method>
  </interface>
</node>)";

// Set in main before the name is requested, so every record() call writes to this file.
std::string record_path;

// Opens the file in append mode for each line, so earlier lines stay, and the temporary stream
// flushes the line when it closes.
void record(const std::string& line) { std::ofstream(record_path, std::ios::app) << line << "\n"; }

void method_call(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* parameters,
                 GDBusMethodInvocation* invocation, gpointer) {
  // Any other method gets the standard UnknownMethod error, with the method name as its message.
  if (std::string(method) != "ShowItems") {
    return g_dbus_method_invocation_return_error_literal(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, method);
  }
  GVariantIter* uris = nullptr;
  const char* startup_id = nullptr;
  // "&s" borrows the startup id from parameters without copying it. The array comes out as an
  // iterator that must be freed.
  g_variant_get(parameters, "(as&s)", &uris, &startup_id);
  const char* uri = nullptr;
  while (g_variant_iter_next(uris, "&s", &uri)) record(uri);
  g_variant_iter_free(uris);
  // A null value replies with an empty tuple, since ShowItems has no out arguments.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

const GDBusInterfaceVTable vtable = {method_call, nullptr, nullptr, {}};

void bus_acquired(GDBusConnection* bus, const char*, gpointer data) {
  auto* info = static_cast<GDBusNodeInfo*>(data);
  // Registered on bus_acquired, before the name is owned, so a caller that can see the name can
  // already reach the object.
  g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1", info->interfaces[0], &vtable, nullptr,
                                    nullptr, nullptr);
}

// The line is written only after the name is owned, so a test that waits for "ready" knows that
// calls to the name reach this process.
void name_acquired(GDBusConnection*, const char*, gpointer) { record("ready"); }

void name_lost(GDBusConnection*, const char*, gpointer) {
  std::fprintf(stderr, "file_manager_recorder: the name is taken or the bus is gone\n");
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: file_manager_recorder <file>\n");
    return 2;
  }
  record_path = argv[1];
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(interface_xml, nullptr);
  g_bus_own_name(G_BUS_TYPE_SESSION, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE, bus_acquired,
                 name_acquired, name_lost, info, nullptr);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);
  return 0;
}
