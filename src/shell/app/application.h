#pragma once
// The shell's application builder. Registering records a plugin; nothing starts before `run`.
//
// run: builds the application from the context, starts the shell's own modules and then the
// plugins in registration order, creates every window whose `create` is true once the GTK main
// loop turns, then calls the start-up hook. When the last window closes (or Runtime::exit), the
// plugins' exit handling runs and run returns the exit code.

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/plugin.h"
#include "app/runtime.h"
#include "ipc/command_call.h"

namespace context {
struct ApplicationContext;
}

namespace shell::app {

using StartupHook = std::function<std::expected<void, std::string>(Runtime&)>;

class Builder {
 public:
  Builder();
  ~Builder();
  Builder(Builder&&) noexcept;
  Builder& operator=(Builder&&) noexcept;

  Builder& plugin(std::unique_ptr<Plugin> plugin);
  Builder& setup(StartupHook hook);
  // Receives every call whose name does not begin with "plugin:"; a call it declines is
  // answered "Command <name> not found".
  Builder& invoke_handler(ipc::IpcHandler handler);

  // Runs on the calling thread, which must be the process's main thread. The error says why the
  // application could not be built or which plugin failed to start; otherwise the exit code.
  [[nodiscard]] std::expected<int, std::string> run(context::ApplicationContext context) &&;

 private:
  std::vector<std::unique_ptr<Plugin>> plugins_;
  StartupHook setup_;
  ipc::IpcHandler handler_;
};

}  // namespace shell::app
