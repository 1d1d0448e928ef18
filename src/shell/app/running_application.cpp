#include "shell/app/running_application.h"

#include <algorithm>
#include <cstring>

#include "shell/app/core_modules.h"
#include "shell/bridge/ipc_endpoint.h"
#include "shell/bridge/ipc_request.h"
#include "shell/bridge/message_endpoint.h"
#include "shell/core/resource_table.h"
#include "shell/scripts/page_scripts.h"
#include "shell/webview/asset_scheme.h"
#include "shell/webview/webview_factory.h"
#include "shell/window/file_drops.h"
#include "shell/window/window_factory.h"

namespace shell::app {

namespace {

std::string script_text(std::span<const std::uint8_t> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

RunningApplication::RunningApplication(context::ApplicationContext context,
                                       std::vector<std::unique_ptr<Plugin>> plugins, StartupHook hook,
                                       ipc::IpcHandler handler)
    : context_(std::move(context)),
      hook_(std::move(hook)),
      handler_(std::move(handler)),
      anchor_(std::make_shared<RunningApplication*>(this)) {
  for (auto& module : core::core_modules()) modules_.push_back(std::move(module));
  auto events = std::make_unique<events::EventModule>([this](std::string_view label, const std::string& script) {
    if (WebKitWebView* view = webview(label)) webkit::run_script(view, script.c_str(), static_cast<gssize>(script.size()));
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

void RunningApplication::disconnect(OpenWindow& open) {
  g_signal_handlers_disconnect_by_data(open.window, &open);
  g_signal_handlers_disconnect_by_data(open.view, &open);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(open.view), &open);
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

std::vector<std::string> RunningApplication::page_scripts(const bridge::ViewState& state) const {
  std::vector<std::string> scripts;
  // The bridge is a function expression called with the view's labels; its document's secret
  // comes from the relay while the document starts, before any page script exists.
  nlohmann::json labels = {{"window", state.window_label}, {"webview", state.webview_label}};
  scripts.push_back(script_text(scripts::ipc_bridge()) + "(" + labels.dump() + ");");
  for (const auto& module : modules_) {
    if (auto script = module->page_script(); !script.empty()) scripts.push_back(script_text(script));
  }
  if (context_.config.app.with_global_api) {
    for (auto script : context_.scripts) scripts.push_back(script_text(script));
  }
  return scripts;
}

void RunningApplication::open_window(const context::WindowSettings& settings) {
  auto open = std::make_unique<OpenWindow>();
  open->owner = this;
  open->state.window_label = settings.label;
  open->state.webview_label = settings.label;
  webview::MessageChannel channel{script_text(scripts::ipc_relay()), G_CALLBACK(on_ipc_message),
                                  G_CALLBACK(on_document_token), open.get()};
  open->view = webview::create_webview(web_context_.get(), settings, page_scripts(open->state), channel);
  g_signal_connect(open->view, "load-changed", G_CALLBACK(on_load_changed), open.get());
  if (settings.dragDropEnabled) {
    auto report = [this, label = settings.label](const std::vector<window::DroppedPath>& paths) {
      if (handle_.fs_scope) window::allow_dropped_paths(*handle_.fs_scope, paths);
      emit_to(label, std::string(window::text::drop_event), window::drop_event_payload(paths));
    };
    window::report_file_drops(GTK_WIDGET(open->view), std::move(report));
  }
  open->window = window::create_window(settings, context_.icon, GTK_WIDGET(open->view));
  g_signal_connect(open->window, "destroy", G_CALLBACK(on_destroy), open.get());
  windows_.push_back(std::move(open));
}

void RunningApplication::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer entry) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  // A new document: the old one's listeners, secret, half-sent payloads and open handles go with it.
  auto* open = static_cast<OpenWindow*>(entry);
  open->owner->events_->forget_webview(open->state.webview_label);
  open->state.forget_document();
  if (open->owner->handle_.resources) open->owner->handle_.resources->close_owned_by(open->state.webview_label);
}

void RunningApplication::on_destroy(GtkWidget*, gpointer entry) {
  auto* open = static_cast<OpenWindow*>(entry);
  RunningApplication& app = *open->owner;
  app.events_->forget_webview(open->state.webview_label);
  if (app.handle_.resources) app.handle_.resources->close_owned_by(open->state.webview_label);
  disconnect(*open);
  std::erase_if(app.windows_, [open](const auto& candidate) { return candidate.get() == open; });
  if (app.windows_.empty()) app.exit(app.exit_code_);
}

RunningApplication::OpenWindow* RunningApplication::find_view(WebKitWebView* view) const {
  for (const auto& open : windows_) {
    if (open->view == view) return open.get();
  }
  return nullptr;
}

void RunningApplication::serve_request(WebKitURISchemeRequest* request, gpointer self) {
  auto& app = *static_cast<RunningApplication*>(self);
  const char* path = webkit_uri_scheme_request_get_path(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (path && bridge::is_ipc_path(path) && method && std::strcmp(method, "GET") != 0) {
    OpenWindow* open = app.find_view(webkit_uri_scheme_request_get_web_view(request));
    bridge::serve_ipc_request(request, open ? &open->state : nullptr, app.handle_,
                              [&app](ipc::CommandCall& call, const gate::Caller& caller) { app.dispatch(call, caller); });
    return;
  }
  webview::serve_asset(request, *app.context_.assets);
}

gboolean RunningApplication::on_ipc_message(WebKitUserContentManager*, JSCValue* message,
                                            WebKitScriptMessageReply* reply, gpointer entry) {
  auto* open = static_cast<OpenWindow*>(entry);
  RunningApplication& app = *open->owner;
  bridge::serve_ipc_message(open->view, message, reply, open->state, app.handle_,
                            [&app](ipc::CommandCall& call, const gate::Caller& caller) { app.dispatch(call, caller); });
  return TRUE;
}

gboolean RunningApplication::on_document_token(WebKitUserContentManager*, JSCValue* token,
                                               WebKitScriptMessageReply* reply, gpointer entry) {
  auto* open = static_cast<OpenWindow*>(entry);
  bridge::register_document_token(open->view, token, open->state);
  auto none = GObjectPtr<JSCValue>::adopt(jsc_value_new_null(jsc_value_get_context(token)));
  webkit_script_message_reply_return_value(reply, none.get());
  return TRUE;
}

gboolean RunningApplication::drop_idle_uploads(gpointer self) {
  auto now = bridge::UploadAssembler::Clock::now();
  for (const auto& open : static_cast<RunningApplication*>(self)->windows_) open->state.uploads.drop_idle(now);
  return G_SOURCE_CONTINUE;
}

void RunningApplication::dispatch(ipc::CommandCall& call, const gate::Caller& caller) {
  gate::route_call(call, caller, *context_.authority, plugin_map_, handler_, *this);
}

void RunningApplication::post_event(std::optional<std::string> target, std::string event, nlohmann::json payload) {
  struct Post {
    std::weak_ptr<RunningApplication*> app;
    std::optional<std::string> target;
    std::string event;
    nlohmann::json payload;
  };
  // Always queued, never run inline: a thread that finds the main context free (before the loop
  // turns or after it ended) must not reach into the web views itself.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto& post = *static_cast<Post*>(data);
        if (auto anchor = post.app.lock(); anchor && *anchor) {
          (*anchor)->events_->deliver(post.event, post.payload, post.target);
        }
        return G_SOURCE_REMOVE;
      },
      new Post{anchor_, std::move(target), std::move(event), std::move(payload)},
      [](gpointer data) { delete static_cast<Post*>(data); });
}

void RunningApplication::emit_all(std::string event, nlohmann::json payload) {
  post_event(std::nullopt, std::move(event), std::move(payload));
}

void RunningApplication::emit_to(std::string target_label, std::string event, nlohmann::json payload) {
  post_event(std::move(target_label), std::move(event), std::move(payload));
}

GtkWindow* RunningApplication::window(std::string_view label) const {
  for (const auto& open : windows_) {
    if (open->state.window_label == label) return open->window;
  }
  return nullptr;
}

WebKitWebView* RunningApplication::webview(std::string_view label) const {
  for (const auto& open : windows_) {
    if (open->state.webview_label == label) return open->view;
  }
  return nullptr;
}

std::vector<std::string> RunningApplication::window_labels() const {
  std::vector<std::string> labels;
  for (const auto& open : windows_) labels.push_back(open->state.window_label);
  return labels;
}

void RunningApplication::exit(int code) {
  if (exit_requested_) return;
  exit_code_ = code;
  exit_requested_ = true;
  if (loop_running_) gtk_main_quit();
}

}  // namespace shell::app
