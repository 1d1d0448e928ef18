/*
 * Implements the "fs" plugin by registering each command that fs_commands returns. Commands turn
 * base-directory keys into paths through a lambda that reads directories_ and identifier_, and
 * start fills both in, so the user directories are seen only after start.
 */
#include "app/runtime.h"
#include "context/application_context.h"
#include "core/base_directories.h"
#include "fs_scope/runtime_scope.h"
#include "plugins/builtin/builtin_plugins.h"
#include "plugins/fs/fs_commands.h"

namespace shell::plugins {

namespace {

class FsPlugin final : public app::Plugin {
 public:
  FsPlugin() : app::Plugin("fs") {
    auto resolve = [this](std::string_view key) { return core::resolve_base_directory(key, directories_, identifier_); };
    for (auto& [name, command] : fs::fs_commands(resolve)) {
      // The adapter passes on only the call and the caller's web view label, and leaves out the
      // context's scope entries.
      add_command(name, [command = std::move(command)](ipc::CommandCall& call, const app::CallContext& context) {
        command(call, context.webview_label);
      });
    }
  }

  std::expected<void, std::string> start(app::Runtime& runtime) override {
    // Each start puts a fresh, empty runtime scope on the application handle.
    runtime.handle().fs_scope = std::make_shared<fs::RuntimeScope>();
    directories_ = core::current_user_directories();
    identifier_ = runtime.context().config.identifier;
    return {};
  }

 private:
  core::UserDirectories directories_;
  std::string identifier_;
};

}  // namespace

std::unique_ptr<app::Plugin> make_fs_plugin() { return std::make_unique<FsPlugin>(); }

}  // namespace shell::plugins
