/*
 * Collects plugins, a start-up hook and an invoke handler, then hands them to a RunningApplication
 * that runs on the calling thread and yields the exit code.
 */
#include "app/application.h"

#include <gtk/gtk.h>

#include <optional>
#include <utility>

#include "app/running_application.h"
#include "context/application_context.h"

namespace shell::app {

Builder::Builder() = default;
Builder::~Builder() = default;
Builder::Builder(Builder&&) noexcept = default;
Builder& Builder::operator=(Builder&&) noexcept = default;

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::setup(StartupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

Builder& Builder::invoke_handler(ipc::IpcHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

std::expected<int, std::string> Builder::run(context::ApplicationContext context) && {
  // Assets and an authority are required; without either, GTK is not even initialised.
  if (!context.assets || !context.authority) {
    return std::unexpected(std::string("the application context is incomplete"));
  }
  // gtk_init_check reports a missing display as false instead of terminating, so it becomes an
  // error text.
  if (!gtk_init_check(nullptr, nullptr)) return std::unexpected(std::string("cannot open the display"));
  // The builder's members are moved out, which is why run takes an rvalue builder.
  RunningApplication application(std::move(context), std::move(plugins_), std::move(setup_), std::move(handler_));
  return application.run();
}

}  // namespace shell::app
