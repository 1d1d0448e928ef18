#pragma once
// A plugin of the shell: a name, a start that can fail, exit handling, an optional page start
// script and its commands. The core modules ("app", "path", "resources", "window", "webview")
// and the event module are plugins too; the page reaches a command as "plugin:<name>|<command>".

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ipc/command_call.h"

namespace shell::app {

class Runtime;

// Scope entries the authority resolved for one call, each as the plugin's own JSON entry.
struct ScopeEntries {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

// What a command learns about its call besides the payload: who called and with which scopes.
// The labels come from the shell (the web view the request arrived on), never from the page.
struct CallContext {
  Runtime& runtime;
  std::string_view window_label;
  std::string_view webview_label;
  const ScopeEntries& command_scope;  // from the grants the call matched, joined in grant order
  const ScopeEntries& plugin_scope;   // the plugin's global scope
};

// Runs on the main thread. Answers through `call.reply` exactly once, now or later: a command
// that finishes later moves the reply channel out of the call (a reply may be sent from any thread).
using Command = std::function<void(ipc::CommandCall& call, const CallContext& context)>;

class Plugin {
 public:
  explicit Plugin(std::string name) : name_(std::move(name)) {}
  virtual ~Plugin() = default;
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  [[nodiscard]] const std::string& name() const { return name_; }

  // Called once on the main thread, in registration order, before any window exists. An error
  // stops the application from running; its text goes into the start-up failure report.
  virtual std::expected<void, std::string> start(Runtime& runtime) {
    (void)runtime;
    return {};
  }

  // Called once on the main thread when the application exits, in registration order.
  virtual void exit(Runtime& runtime) { (void)runtime; }

  // A script the shell adds to every page at document start, main frame only, before the
  // global API scripts; empty for none. Constant data that lives as long as the process.
  [[nodiscard]] virtual std::span<const std::uint8_t> page_script() const { return {}; }

  // nullptr when the plugin has no command of that name.
  [[nodiscard]] const Command* command(std::string_view command_name) const {
    auto found = commands_.find(command_name);
    return found == commands_.end() ? nullptr : &found->second;
  }

 protected:
  void add_command(std::string command_name, Command handler) {
    commands_.insert_or_assign(std::move(command_name), std::move(handler));
  }

 private:
  std::string name_;
  std::map<std::string, Command, std::less<>> commands_;
};

}  // namespace shell::app
