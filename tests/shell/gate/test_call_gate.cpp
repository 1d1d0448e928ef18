// The gate over the product's own grant table: which calls reach a plugin's command, which reach
// the application's IPC handler, and the text every other call is answered with.

#include "gate/call_gate.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "startup/context_builder.h"

namespace shell::gate {
namespace {

using nlohmann::json;

class ContextRuntime final : public app::Runtime {
 public:
  ContextRuntime() : context_(std::move(*context::build_application_context())) {}
  const context::ApplicationContext& context() const override { return context_; }
  AppHandle& handle() override { return handle_; }
  void emit_all(std::string, json) override {}
  void emit_to(std::string, std::string, json) override {}
  GtkWindow* window(std::string_view) const override { return nullptr; }
  WebKitWebView* webview(std::string_view) const override { return nullptr; }
  std::vector<std::string> window_labels() const override { return {}; }
  void exit(int) override {}

 private:
  context::ApplicationContext context_;
  AppHandle handle_;
};

// What one command saw of its call.
struct Seen {
  std::string command;
  ipc::Payload payload;
  std::string window_label;
  std::string webview_label;
  app::ScopeEntries command_scope;
  app::ScopeEntries plugin_scope;
};

// A plugin whose commands record their call and answer with their own name.
class RecordingPlugin final : public app::Plugin {
 public:
  RecordingPlugin(std::string name, std::vector<std::string> commands, std::vector<Seen>& seen)
      : app::Plugin(std::move(name)) {
    for (std::string& command : commands) {
      add_command(command, [command, &seen](ipc::CommandCall& call, const app::CallContext& context) {
        seen.push_back({command, call.payload, std::string(context.window_label), std::string(context.webview_label),
                        context.command_scope, context.plugin_scope});
        call.reply.resolve(command);
      });
    }
  }
};

class CallGate : public ::testing::Test {
 protected:
  CallGate()
      : window_("window", {"maximize", "close"}, seen_),
        log_("log", {"log"}, seen_),
        fs_("fs", {"read_file"}, seen_),
        opener_("opener", {"open_path", "open_url"}, seen_),
        menu_("menu", {}, seen_),
        plugins_{{"window", &window_}, {"log", &log_}, {"fs", &fs_}, {"opener", &opener_}, {"menu", &menu_}} {}

  // Routes one call and returns its one answer as {"ok": value} or {"err": value}; no answer or a
  // second one fails the test.
  json route(std::string name, const Caller& caller, ipc::Payload payload = json::object(),
             const ipc::IpcHandler* handler = nullptr) {
    std::vector<json> answers;
    ipc::CommandCall call{std::move(name), std::move(payload), ipc::ReplyChannel([&](ipc::Answer answer) {
                            answers.push_back(answer ? json{{"ok", std::get<json>(*answer)}} : json{{"err", answer.error()}});
                          }),
                          {}};
    route_call(call, caller, *runtime_.context().authority, plugins_, handler ? *handler : handler_, runtime_);
    EXPECT_EQ(answers.size(), 1u) << call.name;
    return answers.empty() ? json() : answers.front();
  }

  static json ok(json value) { return {{"ok", std::move(value)}}; }
  static json err(json value) { return {{"err", std::move(value)}}; }

  static Caller main_window() { return {"main", "main", acl::CallOrigin::local()}; }

  ContextRuntime runtime_;
  std::vector<Seen> seen_;
  RecordingPlugin window_, log_, fs_, opener_, menu_;
  PluginMap plugins_;
  std::vector<std::string> handled_;
  ipc::IpcHandler handler_ = [this](ipc::CommandCall& call) {
    if (call.name != "prepare_pdf_save_transaction") return false;
    handled_.push_back(call.name);
    call.reply.resolve("dispatched");
    return true;
  };
};

TEST_F(CallGate, RefusedOrMisroutedCallsRunNothingAndAnswerTheirText) {
  const Caller other_window{"other", "other", acl::CallOrigin::local()};
  const Caller remote{"main", "main", acl::CallOrigin::remote("https://example.com/")};
  struct Case {
    std::string name;
    Caller caller;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      // Not granted, although the plugin has the command.
      {"plugin:window|close", main_window(), "Command plugin:window|close not allowed by ACL"},
      {"plugin:log|log", main_window(), "Command plugin:log|log not allowed by ACL"},
      // Granted, but only to the window "main" of the application's own content.
      {"plugin:window|maximize", other_window, "Command plugin:window|maximize not allowed by ACL"},
      {"plugin:window|maximize", remote, "Command plugin:window|maximize not allowed by ACL"},
      // A remote page reaches none of the host's own commands either.
      {"prepare_pdf_save_transaction", remote, "Command prepare_pdf_save_transaction not allowed by ACL"},
      // Granted keys without a plugin or command behind them.
      {"plugin:deep-link|get_current", main_window(), "plugin deep-link not found"},
      {"plugin:fs|scope-app-index", main_window(), "Command scope-app-index not found"},
      {"plugin:menu|new", main_window(), "Command new not found"},
      // Names without the exact prefix go to the handler, which declines them.
      {"prepare_pdf_save_transactio", main_window(), "Command prepare_pdf_save_transactio not found"},
      {"Plugin:window|close", main_window(), "Command Plugin:window|close not found"},
      {"plugin|window", main_window(), "Command plugin|window not found"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(route(c.name, c.caller), err(c.refusal));
  }
  EXPECT_TRUE(seen_.empty());
  EXPECT_TRUE(handled_.empty());
}

TEST_F(CallGate, AGrantedCallReachesItsCommandWithTheShellsLabelsAndItsScopes) {
  const ipc::Payload bytes = ipc::SegmentedBytes(ipc::Bytes{0, 1, 255});
  EXPECT_EQ(route("plugin:opener|open_path", main_window(), bytes), ok("open_path"));
  EXPECT_EQ(route("plugin:opener|open_url", main_window()), ok("open_url"));
  EXPECT_EQ(route("plugin:fs|read_file", main_window()), ok("read_file"));
  ASSERT_EQ(seen_.size(), 3u);

  const Seen& path = seen_[0];
  EXPECT_EQ(path.payload, bytes);
  EXPECT_EQ(path.window_label, "main");
  EXPECT_EQ(path.webview_label, "main");
  std::vector<json> paths;
  for (const char* base : {"$APPDATA", "$APPCONFIG", "$APPCACHE", "$APPLOCALDATA", "$APPLOG", "$RESOURCE", "$HOME",
                           "$TEMP"}) {
    paths.push_back({{"path", std::string(base) + "/**"}});
  }
  EXPECT_EQ(path.command_scope.allow, paths);
  EXPECT_TRUE(path.command_scope.deny.empty());
  const std::vector<json> urls = {{{"url", "mailto:*"}}, {{"url", "tel:*"}}, {{"url", "http://*"}},
                                  {{"url", "https://*"}}};
  EXPECT_EQ(path.plugin_scope.allow, urls);

  // open_url's two grants carry no scope reference: only the plugin's scope decides.
  EXPECT_TRUE(seen_[1].command_scope.allow.empty());
  EXPECT_EQ(seen_[1].plugin_scope.allow, urls);

  // The file-system plugin is granted no path at all.
  for (const auto* entries : {&seen_[2].command_scope, &seen_[2].plugin_scope}) {
    EXPECT_TRUE(entries->allow.empty() && entries->deny.empty());
  }
}

TEST_F(CallGate, OtherNamesReachTheHandlerWithoutACheck) {
  // The dispatcher's commands are in no grant, yet they reach it from the window "main".
  EXPECT_EQ(route("prepare_pdf_save_transaction", main_window()), ok("dispatched"));
  EXPECT_EQ(handled_, std::vector<std::string>{"prepare_pdf_save_transaction"});

  const ipc::IpcHandler none;
  EXPECT_EQ(route("prepare_pdf_save_transaction", main_window(), json::object(), &none),
            err("Command prepare_pdf_save_transaction not found"));
}

}  // namespace
}  // namespace shell::gate
