// The running application's life: its modules and plugins in order, the main loop, the exit.
#include "app/running_application.h"

#include "app/core_modules.h"
#include "webview/event_delivery.h"
#include "webview/webview_factory.h"

namespace shell::app {

RunningApplication::RunningApplication(context::ApplicationContext context,
                                       std::vector<std::unique_ptr<Plugin>> plugins, StartupHook hook,
                                       ipc::IpcHandler handler)
    : context_(std::move(context)),
      hook_(std::move(hook)),
      handler_(std::move(handler)),
      anchor_(std::make_shared<RunningApplication*>(this)) {
  for (auto& module : core::core_modules()) modules_.push_back(std::move(module));
  auto events = std::make_unique<events::EventModule>([this](std::string_view label, const events::EventModule::Delivery& delivery) {
    if (WebKitWebView* view = webview(label)) webview::deliver_event(view, delivery);
  });
  events_ = events.get();
  modules_.push_back(std::move(events));
  // Images, menus and tray icons have granted keys but no commands here: such a call passes the
  // gate and is answered "Command <name> not found".
  for (const char* name : {"image", "menu", "tray"}) modules_.push_back(std::make_unique<Plugin>(name));
  for (auto& plugin : plugins) modules_.push_back(std::move(plugin));
  for (auto& module : modules_) {
    if (!plugin_map_.emplace(module->name(), module.get()).second && !failure_) {
      failure_ = "plugin " + module->name() + " is registered twice";
    }
  }
}

RunningApplication::~RunningApplication() {
  *anchor_ = nullptr;
  if (idle_uploads_timer_) g_source_remove(idle_uploads_timer_);
  for (auto& open : windows_) disconnect(*open);
}

std::expected<int, std::string> RunningApplication::run() {
  if (failure_) return std::unexpected(*failure_);
  // The default context starts its network process only when a page first needs one; a new
  // context starts one at once, which costs the start-up about a hundred milliseconds.
  web_context_ = GObjectPtr<WebKitWebContext>::retain(webkit_web_context_get_default());
  webview::register_app_scheme(web_context_.get(), serve_request, this);
  webview::load_web_extension(web_context_.get());

  for (auto& module : modules_) {
    auto started = module->start(*this);
    if (!started) {
      failure_ = "plugin " + module->name() + " failed to start: " + started.error();
      break;
    }
    ++started_;
    g_debug("started plugin %s", module->name().c_str());
    if (exit_requested_) break;  // e.g. a second launch handed over during a plugin's start
  }
  if (!failure_ && !exit_requested_) {
    g_idle_add_full(G_PRIORITY_DEFAULT, open_windows_then_setup, this, nullptr);
    idle_uploads_timer_ = g_timeout_add_seconds(5, drop_idle_uploads, this);
    loop_running_ = true;
    gtk_main();
    loop_running_ = false;
  }
  for (std::size_t i = 0; i < started_; ++i) {
    modules_[i]->exit(*this);
    g_debug("exited plugin %s", modules_[i]->name().c_str());
  }
  if (failure_) return std::unexpected(*failure_);
  return exit_code_;
}

gboolean RunningApplication::open_windows_then_setup(gpointer self) {
  auto& app = *static_cast<RunningApplication*>(self);
  for (const auto& settings : app.context_.config.app.windows) {
    if (settings.create) app.open_window(settings);
  }
  if (app.hook_) {
    auto done = app.hook_(app);
    if (!done) {
      app.failure_ = "the start-up hook failed: " + done.error();
      app.exit(1);
    }
  }
  return G_SOURCE_REMOVE;
}

void RunningApplication::exit(int code) {
  if (exit_requested_) return;
  exit_code_ = code;
  exit_requested_ = true;
  if (loop_running_) gtk_main_quit();
}

}  // namespace shell::app
