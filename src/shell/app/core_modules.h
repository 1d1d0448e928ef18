#pragma once
// The shell's core modules, made by the core module library (target `shell_core`): "app",
// "path", "resources", "window" and "webview", each a Plugin the application registers before
// the host's plugins. Commands run on the main thread and reach the windows through Runtime.

#include <memory>
#include <vector>

#include "app/plugin.h"

namespace shell::core {

[[nodiscard]] std::vector<std::unique_ptr<app::Plugin>> core_modules();

}  // namespace shell::core
