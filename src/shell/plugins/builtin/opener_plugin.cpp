/*
 * Gives the page three commands: open_url and open_path check the target against the call's allow
 * and deny scopes through the opener rules, then hand the result to the desktop's default handler.
 * reveal_item_in_dir asks the file manager on the session bus to show one item, and opens the
 * item's folder when that fails. Every launch is asynchronous. The reply channel travels inside a
 * heap record whose ownership passes through GLib's user data. The finishing callback takes the
 * record back and settles the reply. open_path relies on the user directories that start fills in.
 */
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <gdk/gdk.h>
#include <gio/gio.h>

#include "app/runtime.h"
#include "context/application_context.h"
#include "core/arguments.h"
#include "core/base_directories.h"
#include "gobject_ptr.h"
#include "plugins/builtin/builtin_plugins.h"
#include "plugins/opener/open_decision.h"
#include "scripts/page_scripts.h"

namespace shell::plugins {

namespace {

// The same string serves as the bus name here and as the interface name in the ShowItems call.
constexpr const char* file_manager_name = "org.freedesktop.FileManager1";
constexpr const char* file_manager_path = "/org/freedesktop/FileManager1";

// One launch in flight: the reply waits for the desktop's answer, the main loop keeps running.
struct Launch {
  ipc::ReplyChannel reply;
  std::string target;  // as the page named it, for the failure sentence
};

void launched(GObject*, GAsyncResult* result, gpointer data) {
  // Takes back the record released in launch_default, so it is freed on the success path and the
  // failure path alike.
  std::unique_ptr<Launch> launch(static_cast<Launch*>(data));
  GError* raw = nullptr;
  bool ok = g_app_info_launch_default_for_uri_finish(result, &raw);
  GErrorPtr error(raw);
  // The GError is only freed. The page hears the not_opened sentence followed by the target
  // exactly as the page sent it.
  if (!ok) return launch->reply.reject(std::string(opener::text::not_opened) + launch->target);
  launch->reply.resolve(nullptr);
}

void launch_default(const std::string& uri, std::unique_ptr<Launch> launch) {
  auto context = GObjectPtr<GdkAppLaunchContext>::adopt(gdk_display_get_app_launch_context(gdk_display_get_default()));
  // The Launch record's ownership passes to GLib as user data, and launched becomes its only owner
  // from here on.
  g_app_info_launch_default_for_uri_async(uri.c_str(), G_APP_LAUNCH_CONTEXT(context.get()), nullptr, launched,
                                          launch.release());
}

std::string file_uri(const std::string& path) {
  // g_filename_to_uri returns null for a path it cannot convert, such as a relative one, and then
  // the result is an empty string.
  GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  return uri ? std::string(uri.get()) : std::string();
}

// Shows the item in the file manager; where none answers on the session bus, opens its folder.
struct Reveal {
  std::unique_ptr<Launch> launch;
  std::string item;  // the item's directory resolved, its own name not followed
};

void open_folder_instead(std::unique_ptr<Reveal> reveal) {
  // Opens the item's parent directory with the default handler, so /data/report.pdf opens /data.
  // The reply then settles in launched like any other open.
  GCharPtr folder(g_path_get_dirname(reveal->item.c_str()));
  launch_default(file_uri(folder.get()), std::move(reveal->launch));
}

void shown(GObject* bus, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Reveal> reveal(static_cast<Reveal*>(data));
  GError* raw = nullptr;
  GVariant* answer = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &raw);
  GErrorPtr error(raw);
  // Any failure of the call, such as no file manager owning the name, falls back to opening the
  // folder instead of rejecting.
  if (!answer) return open_folder_instead(std::move(reveal));
  // The returned value carries nothing needed; only the success of the call matters.
  g_variant_unref(answer);
  reveal->launch->reply.resolve(nullptr);
}

void bus_ready(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Reveal> reveal(static_cast<Reveal*>(data));
  GError* raw = nullptr;
  auto bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_finish(result, &raw));
  GErrorPtr error(raw);
  // Without a session bus connection the folder is opened instead.
  if (!bus) return open_folder_instead(std::move(reveal));
  std::string uri = file_uri(reveal->item);
  // A NULL-terminated array, as the ^as format needs, so the item's URI goes out as a one-element
  // list followed by an empty string.
  const char* uris[] = {uri.c_str(), nullptr};
  // A timeout of -1 uses GDBus's default, and the Reveal record travels on to shown.
  g_dbus_connection_call(bus.get(), file_manager_name, file_manager_path, file_manager_name, "ShowItems",
                         g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, shown,
                         reveal.release());
}

// What the page names and the program it asks for, if any ("with").
struct OpenArguments {
  std::string target;
  std::optional<std::string> program;
};

// Reads the object payload, then the required text under name, then the optional "with". The first
// failing step's error is returned unchanged.
core::Parsed<OpenArguments> open_arguments(const ipc::Payload& payload, std::string_view name) {
  auto args = core::argument_object(payload);
  if (!args) return std::unexpected(args.error());
  auto target = core::text_argument(*args, name);
  if (!target) return std::unexpected(target.error());
  auto program = core::optional_text_argument(*args, "with");
  if (!program) return std::unexpected(program.error());
  return OpenArguments{std::move(*target), std::move(*program)};
}

class OpenerPlugin final : public app::Plugin {
 public:
  explicit OpenerPlugin(bool intercept_link_clicks) : app::Plugin("opener"), intercept_(intercept_link_clicks) {
    add_command("open_url", [](ipc::CommandCall& call, const app::CallContext& context) {
      auto args = open_arguments(call.payload, "url");
      if (!args) return call.reply.reject(args.error());
      // allowed_url yields either the URL to launch or the sentence to reject with. The failure
      // message still quotes the target as the page sent it.
      auto allowed = opener::allowed_url(args->target, args->program, scopes_of(context));
      if (!allowed) return call.reply.reject(allowed.error());
      launch_default(*allowed, std::make_unique<Launch>(std::move(call.reply), args->target));
    });
    add_command("open_path", [this](ipc::CommandCall& call, const app::CallContext& context) {
      auto args = open_arguments(call.payload, "path");
      if (!args) return call.reply.reject(args.error());
      // Maps a base-directory key to a path using the directories read in start and the app's
      // configured identifier. A key that does not resolve gives none.
      auto directory_of = [this, &context](std::string_view key) -> std::optional<std::string> {
        auto dir = core::resolve_base_directory(key, directories_, context.runtime.context().config.identifier);
        return dir ? std::optional(*dir) : std::nullopt;
      };
      auto allowed = opener::allowed_path(args->target, args->program, scopes_of(context), directory_of);
      if (!allowed) return call.reply.reject(allowed.error());
      // The allowed path is turned into a file URI before the launch.
      launch_default(file_uri(*allowed), std::make_unique<Launch>(std::move(call.reply), args->target));
    });
    add_command("reveal_item_in_dir", [](ipc::CommandCall& call, const app::CallContext&) {
      auto args = core::argument_object(call.payload);
      auto path = args ? core::text_argument(*args, "path") : std::unexpected(args.error());
      if (!path) return call.reply.reject(path.error());
      // revealed_item yields either the item to show or the sentence to reject with. The path as
      // sent is kept for the failure message.
      auto item = opener::revealed_item(*path);
      if (!item) return call.reply.reject(item.error());
      // A raw pointer, because ownership passes to GLib user data and bus_ready takes it back.
      auto* reveal = new Reveal{std::make_unique<Launch>(std::move(call.reply), *path), std::move(*item)};
      g_bus_get(G_BUS_TYPE_SESSION, nullptr, bus_ready, reveal);
    });
  }

  std::expected<void, std::string> start(app::Runtime&) override {
    // Fills the directories that open_path resolves keys against, so open_path depends on start
    // having run.
    directories_ = core::current_user_directories();
    return {};
  }

  std::span<const std::uint8_t> page_script() const override {
    // Returns an empty span when link interception is off, and the opener_links script otherwise.
    return intercept_ ? scripts::opener_links() : std::span<const std::uint8_t>{};
  }

 private:
  static opener::CallScopes scopes_of(const app::CallContext& context) {
    // Command scope allow and deny come first, then plugin scope allow and deny, in the member
    // order CallScopes is initialised with.
    return {context.command_scope.allow, context.command_scope.deny, context.plugin_scope.allow,
            context.plugin_scope.deny};
  }

  bool intercept_;
  core::UserDirectories directories_;
};

}  // namespace

std::unique_ptr<app::Plugin> make_opener_plugin(bool intercept_link_clicks) {
  return std::make_unique<OpenerPlugin>(intercept_link_clicks);
}

}  // namespace shell::plugins
