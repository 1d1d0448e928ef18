#include "plugins/single_instance/single_instance_plugin.h"

#include <gio/gio.h>
#include <malloc.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

#include "app/runtime.h"
#include "context/application_context.h"
#include "gobject_ptr.h"
#include "plugins/builtin/process_arguments.h"
#include "plugins/single_instance/bus_identity.h"

namespace shell::plugins {

namespace {

using namespace single_instance;

struct MainContextUnref {
  void operator()(GMainContext* context) const { g_main_context_unref(context); }
};
struct MainLoopUnref {
  void operator()(GMainLoop* loop) const { g_main_loop_unref(loop); }
};
struct NodeInfoUnref {
  void operator()(GDBusNodeInfo* info) const { g_dbus_node_info_unref(info); }
};
struct VariantUnref {
  void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using VariantPtr = std::unique_ptr<GVariant, VariantUnref>;

// The bus daemon's own name request flag and answers.
constexpr guint32 do_not_queue = 4;
constexpr guint32 primary_owner = 1;
constexpr guint32 name_exists = 3;

// Smaller calls come and go within blocks the allocator reuses; larger ones leave memory to give back.
constexpr std::size_t large_call = std::size_t{128} << 10;

// A connection of the plugin's own rather than the process's shared one, so closing it touches
// nobody else; empty when there is no bus or its address does not parse.
GObjectPtr<GDBusConnection> connect_session_bus() {
  GError* raw = nullptr;
  GCharPtr address(g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  GErrorPtr error(raw);
  if (!address) return {};
  raw = nullptr;
  auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  auto connection = GObjectPtr<GDBusConnection>::adopt(
      g_dbus_connection_new_for_address_sync(address.get(), flags, nullptr, nullptr, &raw));
  error.reset(raw);
  return connection;
}

VariantPtr call_bus(GDBusConnection* connection, const char* method, GVariant* parameters, const GVariantType* reply_type) {
  GError* raw = nullptr;
  VariantPtr reply(g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                               "org.freedesktop.DBus", method, parameters, reply_type,
                                               G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &raw));
  GErrorPtr error(raw);
  return reply;
}

std::optional<guint32> request_name(GDBusConnection* connection, const std::string& name) {
  VariantPtr reply = call_bus(connection, "RequestName", g_variant_new("(su)", name.c_str(), do_not_queue), G_VARIANT_TYPE("(u)"));
  if (!reply) return std::nullopt;
  guint32 answer = 0;
  g_variant_get(reply.get(), "(u)", &answer);
  return answer;
}

// Empty when it cannot be determined, e.g. once the directory has been removed.
std::optional<std::string> current_directory() {
  std::string buffer(256, '\0');
  while (!::getcwd(buffer.data(), buffer.size())) {
    if (errno != ERANGE) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

// The second launch's side: one call on a connection of its own; whatever the answer, it is done.
void hand_over(const BusIdentity& identity) {
  auto connection = connect_session_bus();
  if (!connection) return;
  const std::vector<std::string> arguments = wire_arguments(process_arguments());
  std::vector<const char*> texts;
  for (const auto& argument : arguments) texts.push_back(argument.c_str());
  const std::string directory = wire_directory(current_directory());
  GVariant* parameters = g_variant_new("(@ass)", g_variant_new_strv(texts.data(), static_cast<gssize>(texts.size())), directory.c_str());
  GError* raw = nullptr;
  VariantPtr reply(g_dbus_connection_call_sync(connection.get(), identity.bus_name.c_str(), identity.object_path.c_str(),
                                               interface_name.data(), method_name.data(), parameters, nullptr,
                                               G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &raw));
  GErrorPtr error(raw);
  g_dbus_connection_close_sync(connection.get(), nullptr, nullptr);
}

class SingleInstancePlugin final : public app::Plugin {
 public:
  explicit SingleInstancePlugin(SecondLaunchCallback on_second_launch)
      : app::Plugin("single-instance"), on_second_launch_(std::move(on_second_launch)) {}
  ~SingleInstancePlugin() override { stop_serving(); }

  std::expected<void, std::string> start(app::Runtime& runtime) override {
    runtime_ = &runtime;
    const BusIdentity identity = bus_identity(runtime.context().config.identifier);
    // An identifier that makes no valid name leaves the program an instance of its own.
    if (!g_dbus_is_name(identity.bus_name.c_str()) || !g_variant_is_object_path(identity.object_path.c_str())) return {};
    auto connection = connect_session_bus();
    if (!connection || !serve(connection.get(), identity)) return {};
    const auto answer = request_name(connection.get(), identity.bus_name);
    if (answer == primary_owner) {
      connection_ = std::move(connection);
      bus_name_ = identity.bus_name;
      run_connection_thread();
      return {};
    }
    g_dbus_connection_unregister_object(connection.get(), registration_);
    g_dbus_connection_close_sync(connection.get(), nullptr, nullptr);
    if (answer == name_exists) {
      hand_over(identity);
      runtime.exit(0);
    }
    return {};
  }

  void exit(app::Runtime&) override { stop_serving(); }

 private:
  // Registered before the name is asked for, so a launch that finds the name finds the method.
  // The calls go to a main context of the plugin's own, which only the connection thread runs.
  bool serve(GDBusConnection* connection, const BusIdentity& identity) {
    GError* raw = nullptr;
    std::unique_ptr<GDBusNodeInfo, NodeInfoUnref> node(g_dbus_node_info_new_for_xml(std::string(introspection_xml).c_str(), &raw));
    GErrorPtr error(raw);
    if (!node) return false;
    static const GDBusInterfaceVTable vtable{on_method_call, nullptr, nullptr, {}};
    context_.reset(g_main_context_new());
    g_main_context_push_thread_default(context_.get());
    raw = nullptr;
    registration_ = g_dbus_connection_register_object(connection, identity.object_path.c_str(), node->interfaces[0],
                                                      &vtable, this, nullptr, &raw);
    g_main_context_pop_thread_default(context_.get());
    error.reset(raw);
    return registration_ != 0;
  }

  void run_connection_thread() {
    loop_.reset(g_main_loop_new(context_.get(), FALSE));
    thread_ = std::thread([context = context_.get(), loop = loop_.get()] {
      pthread_setname_np(pthread_self(), "single-instance");
      g_main_context_push_thread_default(context);
      g_main_loop_run(loop);
      g_main_context_pop_thread_default(context);
    });
  }

  // One call at a time: the connection thread runs the callback and answers before it takes the next.
  static void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    auto& plugin = *static_cast<SingleInstancePlugin*>(self);
    const std::size_t bytes = g_variant_get_size(parameters);
    const std::size_t count = g_variant_n_children(VariantPtr(g_variant_get_child_value(parameters, 0)).get());
    if (count > max_handover_arguments || bytes > max_handover_bytes) {
      g_dbus_method_invocation_return_dbus_error(invocation, too_large_error.data(), too_large_text.data());
    } else {
      const gchar** texts = nullptr;
      const gchar* directory = nullptr;
      g_variant_get(parameters, "(^a&s&s)", &texts, &directory);
      std::vector<std::string> arguments(texts, texts + count);
      g_free(texts);
      plugin.on_second_launch_(*plugin.runtime_, arguments, directory);
      g_dbus_method_invocation_return_value(invocation, nullptr);
    }
    if (bytes >= large_call) plugin.give_back_memory();
  }

  // The allocator keeps what a large call freed for later unless told otherwise. The call's message
  // is let go only once this dispatch ends, so the trim waits for the loop's next turn.
  void give_back_memory() {
    GSource* trim = g_idle_source_new();
    g_source_set_callback(trim, [](gpointer) { malloc_trim(0); return G_SOURCE_REMOVE; }, nullptr, nullptr);
    g_source_attach(trim, context_.get());
    g_source_unref(trim);
  }

  // Gives the name back, then lets the connection thread finish the call in hand. Calls still
  // queued are never answered; their launches see the connection close and end all the same.
  void stop_serving() {
    if (!connection_) return;
    call_bus(connection_.get(), "ReleaseName", g_variant_new("(s)", bus_name_.c_str()), G_VARIANT_TYPE("(u)"));
    g_dbus_connection_unregister_object(connection_.get(), registration_);
    // Quitting from inside the loop: a quit that came before the loop started would be lost.
    GSource* quit = g_idle_source_new();
    g_source_set_callback(quit, [](gpointer loop) { g_main_loop_quit(static_cast<GMainLoop*>(loop)); return G_SOURCE_REMOVE; },
                          loop_.get(), nullptr);
    g_source_attach(quit, context_.get());
    g_source_unref(quit);
    thread_.join();
    g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
    connection_ = {};
    loop_.reset();
    context_.reset();
  }

  SecondLaunchCallback on_second_launch_;
  app::Runtime* runtime_ = nullptr;
  GObjectPtr<GDBusConnection> connection_;  // set only while this process owns the name
  std::string bus_name_;
  guint registration_ = 0;
  std::unique_ptr<GMainContext, MainContextUnref> context_;
  std::unique_ptr<GMainLoop, MainLoopUnref> loop_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<app::Plugin> make_single_instance_plugin(SecondLaunchCallback on_second_launch) {
  return std::make_unique<SingleInstancePlugin>(std::move(on_second_launch));
}

}  // namespace shell::plugins
