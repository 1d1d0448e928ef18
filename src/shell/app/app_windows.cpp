// The windows of the running application: each with its web view, page scripts and the
// signals that end a document or the window.
#include "app/running_application.h"

#include <algorithm>

#include "core/resource_table.h"
#include "scripts/page_scripts.h"
#include "webview/webview_factory.h"
#include "window/file_drops.h"
#include "window/window_factory.h"

namespace shell::app {

namespace {

// Copies the embedded script bytes into a string byte for byte, without checking their encoding.
std::string script_text(std::span<const std::uint8_t> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

std::vector<std::string> RunningApplication::page_scripts(const bridge::ViewState& state) const {
  std::vector<std::string> scripts;
  // The bridge is a function expression called with the view's labels; its document's secret
  // comes from the relay while the document starts, before any page script exists.
  nlohmann::json labels = {{"window", state.window_label}, {"webview", state.webview_label}};
  // The bridge is invoked at once with the labels as JSON, e.g.
  // ({"window":"main","webview":"main"}); and is pushed first, ahead of every module script.
  scripts.push_back(script_text(scripts::ipc_bridge()) + "(" + labels.dump() + ");");
  // Module scripts follow in the order of modules_, skipping modules whose script is empty.
  for (const auto& module : modules_) {
    if (auto script = module->page_script(); !script.empty()) scripts.push_back(script_text(script));
  }
  // Global API scripts come last and only when the configuration enables the global API.
  if (context_.config.app.with_global_api) {
    for (auto script : context_.scripts) scripts.push_back(script_text(script));
  }
  return scripts;
}

void RunningApplication::open_window(const context::WindowSettings& settings) {
  // The entry lives on the heap so its address, passed as data to every signal handler, stays
  // fixed while windows_ grows.
  auto open = std::make_unique<OpenWindow>();
  open->owner = this;
  // Window and web view take the same label from the settings, so one label finds both.
  open->state.window_label = settings.label;
  open->state.webview_label = settings.label;
  // The relay script and both message handlers receive the window entry itself as their data.
  webview::MessageChannel channel{script_text(scripts::ipc_relay()), G_CALLBACK(on_ipc_message),
                                  G_CALLBACK(on_document_token), open.get()};
  open->view = webview::create_webview(web_context_.get(), settings, page_scripts(open->state), channel);
  g_signal_connect(open->view, "load-changed", G_CALLBACK(on_load_changed), open.get());
  if (settings.dragDropEnabled) {
    // Dropped paths are granted to the scope before the drop event is queued for this window's
    // label, so the page may use them once it hears of them.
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
  // Only a committed load starts a new document; other load events leave the view state as it is.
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
  // Handlers are disconnected before the entry is erased, since erasing frees the memory their
  // data points to.
  disconnect(*open);
  std::erase_if(app.windows_, [open](const auto& candidate) { return candidate.get() == open; });
  // Closing the last window ends the application with the stored exit code.
  if (app.windows_.empty()) app.exit(app.exit_code_);
}

void RunningApplication::disconnect(OpenWindow& open) {
  // Disconnects by data pointer, removing every handler this entry connected on the window, the
  // view and its content manager.
  g_signal_handlers_disconnect_by_data(open.window, &open);
  g_signal_handlers_disconnect_by_data(open.view, &open);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(open.view), &open);
}

// Linear search; null for a view that belongs to no open window.
RunningApplication::OpenWindow* RunningApplication::find_view(WebKitWebView* view) const {
  for (const auto& open : windows_) {
    if (open->view == view) return open.get();
  }
  return nullptr;
}

// The first window whose label matches, or null.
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

}  // namespace shell::app
