#pragma once
// A small running application for the core module tests: the product's built context, the
// application handle, and (when a display is there) one real GTK window "main" holding a real
// web view. Commands are called the way the shell calls them and answered synchronously here.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app/plugin.h"
#include "app/runtime.h"
#include "startup/context_builder.h"
#include "webkit_compat.h"

namespace shell::core::testing {

class FixtureRuntime final : public app::Runtime {
 public:
  explicit FixtureRuntime(bool with_window) : context_(std::move(*context::build_application_context())) {
    if (!with_window) return;
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window_, "Parchmint");
    gtk_window_set_default_size(window_, 900, 650);
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new());
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    webkit_web_view_load_html(view_, "<p>core module test</p>", "about:blank");
    gtk_widget_show_all(GTK_WIDGET(window_));
  }
  ~FixtureRuntime() override {
    if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
  }

  const context::ApplicationContext& context() const override { return context_; }
  AppHandle& handle() override { return handle_; }
  void emit_all(std::string, nlohmann::json) override {}
  void emit_to(std::string, std::string, nlohmann::json) override {}
  GtkWindow* window(std::string_view label) const override { return label == "main" ? window_ : nullptr; }
  WebKitWebView* webview(std::string_view label) const override { return label == "main" ? view_ : nullptr; }
  std::vector<std::string> window_labels() const override {
    return window_ ? std::vector<std::string>{"main"} : std::vector<std::string>{};
  }
  void exit(int) override {}

  GtkWindow* main_window() const { return window_; }
  WebKitWebView* main_view() const { return view_; }

 private:
  context::ApplicationContext context_;
  AppHandle handle_;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
};

// A JSON answer, or the rejection value; the core modules never answer bytes.
using JsonAnswer = std::expected<nlohmann::json, nlohmann::json>;

// Calls one command of the module as the window "main" would, and returns its answer.
inline JsonAnswer call(app::Plugin& module, app::Runtime& runtime, std::string_view command, ipc::Payload payload) {
  std::optional<ipc::Answer> answer;
  ipc::CommandCall request{"plugin:" + module.name() + "|" + std::string(command), std::move(payload),
                           ipc::ReplyChannel([&](ipc::Answer a) { answer = std::move(a); }), runtime.handle()};
  const app::ScopeEntries none;
  const app::Command* run = module.command(command);
  if (!run) {
    ADD_FAILURE() << "no command " << command;
    return std::unexpected(nlohmann::json("no such command"));
  }
  (*run)(request, app::CallContext{runtime, "main", "main", none, none});
  if (!answer) {
    ADD_FAILURE() << command << " did not answer";
    return std::unexpected(nlohmann::json("no answer"));
  }
  if (!*answer) return std::unexpected(answer->error());
  if (const auto* json = std::get_if<nlohmann::json>(&**answer)) return *json;
  ADD_FAILURE() << command << " answered bytes";
  return std::unexpected(nlohmann::json("bytes"));
}

// Turns the main loop until `done` holds or five seconds pass.
inline bool wait_until(const std::function<bool()>& done) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(5000);
  }
  return true;
}

}  // namespace shell::core::testing
