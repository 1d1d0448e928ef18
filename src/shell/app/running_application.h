#pragma once
// The application while it runs: its modules and plugins, its windows with their web views, and
// the way every request of a page reaches the gate. Main thread only, except where Runtime says.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "app/application.h"
#include "bridge/view_state.h"
#include "context/application_context.h"
#include "events/event_module.h"
#include "gate/call_gate.h"
#include "gobject_ptr.h"
#include "webkit_compat.h"

namespace shell::app {

class RunningApplication final : public Runtime {
 public:
  RunningApplication(context::ApplicationContext context, std::vector<std::unique_ptr<Plugin>> plugins,
                     StartupHook hook, ipc::IpcHandler handler);
  ~RunningApplication() override;
  RunningApplication(const RunningApplication&) = delete;
  RunningApplication& operator=(const RunningApplication&) = delete;

  // Starts the modules and plugins in order, runs the main loop, then the exit handling.
  std::expected<int, std::string> run();

  const context::ApplicationContext& context() const override { return context_; }
  AppHandle& handle() override { return handle_; }
  void emit_all(std::string event, nlohmann::json payload) override;
  void emit_to(std::string target_label, std::string event, nlohmann::json payload) override;
  GtkWindow* window(std::string_view label) const override;
  WebKitWebView* webview(std::string_view label) const override;
  std::vector<std::string> window_labels() const override;
  void exit(int code) override;

 private:
  struct OpenWindow {
    RunningApplication* owner;
    GtkWindow* window;
    WebKitWebView* view;
    bridge::ViewState state;
  };

  static void serve_request(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_ipc_message(WebKitUserContentManager* content, JSCValue* message,
                                 WebKitScriptMessageReply* reply, gpointer entry);
  static gboolean on_document_token(WebKitUserContentManager* content, JSCValue* token,
                                    WebKitScriptMessageReply* reply, gpointer entry);
  static gboolean drop_idle_uploads(gpointer self);
  static gboolean open_windows_then_setup(gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer entry);
  static void on_destroy(GtkWidget* widget, gpointer entry);

  void open_window(const context::WindowSettings& settings);
  OpenWindow* find_view(WebKitWebView* view) const;
  void dispatch(ipc::CommandCall& call, const gate::Caller& caller);
  static void disconnect(OpenWindow& open);
  std::vector<std::string> page_scripts(const bridge::ViewState& state) const;
  guint idle_uploads_timer_ = 0;
  void post_event(std::optional<std::string> target, std::string event, nlohmann::json payload);

  context::ApplicationContext context_;
  AppHandle handle_;
  std::vector<std::unique_ptr<Plugin>> modules_;  // the shell's own modules, then the host's plugins
  events::EventModule* events_ = nullptr;
  gate::PluginMap plugin_map_;
  StartupHook hook_;
  ipc::IpcHandler handler_;
  GObjectPtr<WebKitWebContext> web_context_;
  std::vector<std::unique_ptr<OpenWindow>> windows_;
  std::size_t started_ = 0;
  std::optional<std::string> failure_;
  int exit_code_ = 0;
  bool exit_requested_ = false;
  bool loop_running_ = false;
  // Lets events posted from other threads find out whether the application still exists.
  std::shared_ptr<RunningApplication*> anchor_;
};

}  // namespace shell::app
