#include "shell/app/runtime.h"
#include "shell/plugins/builtin/builtin_plugins.h"
#include "shell/plugins/fs/runtime_scope.h"

namespace shell::plugins {

namespace {

class FsPlugin final : public app::Plugin {
 public:
  FsPlugin() : app::Plugin("fs") {}

  std::expected<void, std::string> start(app::Runtime& runtime) override {
    runtime.handle().fs_scope = std::make_shared<fs::RuntimeScope>();
    return {};
  }
};

}  // namespace

std::unique_ptr<app::Plugin> make_fs_plugin() { return std::make_unique<FsPlugin>(); }

}  // namespace shell::plugins
