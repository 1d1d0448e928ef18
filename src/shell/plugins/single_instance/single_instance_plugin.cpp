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
constexpr guint32 in_queue = 2;
constexpr guint32 name_exists = 3;

// Calls that leave memory behind worth giving back: many bytes, or many strings, each of which
// the bus layer parses into values of its own.
constexpr std::size_t large_call = std::size_t{1} << 20;
constexpr std::size_t many_arguments = 4096;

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

std::optional<guint32> request_name(GDBusConnection* connection, const std::string& name, guint32 flags) {
  VariantPtr reply = call_bus(connection, "RequestName", g_variant_new("(su)", name.c_str(), flags), G_VARIANT_TYPE("(u)"));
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
    GError* raw = nullptr;
    node_.reset(g_dbus_node_info_new_for_xml(std::string(introspection_xml).c_str(), &raw));
    GErrorPtr error(raw);
    if (!node_) return {};
    object_path_ = identity.object_path;
    bus_name_ = identity.bus_name;
    context_.reset(g_main_context_new());
    auto connection = connect_session_bus();
    const guint registration = connection ? serve(connection.get()) : 0;
    if (registration == 0) return {};
    const auto answer = request_name(connection.get(), bus_name_, do_not_queue);
    if (answer == primary_owner) {
      connection_ = std::move(connection);
      registration_ = registration;
      run_connection_thread();
      return {};
    }
    g_dbus_connection_unregister_object(connection.get(), registration);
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
  // The calls go to the plugin's own main context, which only the connection thread runs.
  guint serve(GDBusConnection* connection) {
    static const GDBusInterfaceVTable vtable{on_method_call, nullptr, nullptr, {}};
    g_main_context_push_thread_default(context_.get());
    GError* raw = nullptr;
    const guint registration =
        g_dbus_connection_register_object(connection, object_path_.c_str(), node_->interfaces[0], &vtable, this, nullptr, &raw);
    g_main_context_pop_thread_default(context_.get());
    GErrorPtr error(raw);
    return registration;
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
    if (bytes >= large_call || count >= many_arguments) plugin.on_connection_thread([](SingleInstancePlugin& self) { self.renew_connection(); });
  }

  // Runs the step on the connection thread once the call in hand has been let go.
  void on_connection_thread(void (*step)(SingleInstancePlugin&)) {
    struct Job {
      SingleInstancePlugin* plugin;
      void (*step)(SingleInstancePlugin&);
    };
    GSource* source = g_idle_source_new();
    g_source_set_callback(
        source,
        [](gpointer data) {
          const auto* job = static_cast<Job*>(data);
          job->step(*job->plugin);
          return G_SOURCE_REMOVE;
        },
        new Job{this, step}, [](gpointer data) { delete static_cast<Job*>(data); });
    g_source_attach(source, context_.get());
    g_source_unref(source);
  }

  // A connection keeps the buffer of the largest message it ever read, and the allocator what a
  // large call freed. A fresh connection queues for the name and takes it over the moment the
  // old one lets go, so no launch finds the name without an owner; then the old one closes.
  void renew_connection() {
    if (auto fresh = connect_session_bus()) {
      if (const guint registration = serve(fresh.get())) {
        if (request_name(fresh.get(), bus_name_, 0) == in_queue) {
          call_bus(connection_.get(), "ReleaseName", g_variant_new("(s)", bus_name_.c_str()), G_VARIANT_TYPE("(u)"));
          close_connection();
          connection_ = std::move(fresh);
          registration_ = registration;
        } else {
          g_dbus_connection_unregister_object(fresh.get(), registration);
          g_dbus_connection_close_sync(fresh.get(), nullptr, nullptr);
        }
      }
    }
    malloc_trim(0);
  }

  void close_connection() {
    g_dbus_connection_unregister_object(connection_.get(), registration_);
    g_dbus_connection_flush_sync(connection_.get(), nullptr, nullptr);
    g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
    connection_ = {};
  }

  // Gives the name back on the connection thread, after the call in hand, and ends the thread
  // there: quitting from inside the loop, since a quit that came before the loop started would be
  // lost. Calls still queued are never answered; their launches see the connection close and end
  // all the same.
  void stop_serving() {
    if (!thread_.joinable()) return;
    on_connection_thread([](SingleInstancePlugin& self) {
      call_bus(self.connection_.get(), "ReleaseName", g_variant_new("(s)", self.bus_name_.c_str()), G_VARIANT_TYPE("(u)"));
      self.close_connection();
      g_main_loop_quit(self.loop_.get());
    });
    thread_.join();
    loop_.reset();
    context_.reset();
  }

  SecondLaunchCallback on_second_launch_;
  app::Runtime* runtime_ = nullptr;
  std::unique_ptr<GDBusNodeInfo, NodeInfoUnref> node_;
  std::string bus_name_;
  std::string object_path_;
  std::unique_ptr<GMainContext, MainContextUnref> context_;
  // While this process owns the name: the connection that holds it, touched only on the thread.
  GObjectPtr<GDBusConnection> connection_;
  guint registration_ = 0;
  std::unique_ptr<GMainLoop, MainLoopUnref> loop_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<app::Plugin> make_single_instance_plugin(SecondLaunchCallback on_second_launch) {
  return std::make_unique<SingleInstancePlugin>(std::move(on_second_launch));
}

}  // namespace shell::plugins
