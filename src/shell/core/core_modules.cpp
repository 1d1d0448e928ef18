/*
 * Builds the built-in plugins app, path, resources, window and webview, each made by its factory
 * and handed back as an owning pointer in that fixed order.
 */
#include "app/core_modules.h"

#include "core/app_module.h"
#include "core/path_module.h"
#include "core/resources_module.h"
#include "core/webview_module.h"
#include "core/window_module.h"

namespace shell::core {

std::vector<std::unique_ptr<app::Plugin>> core_modules() {
  std::vector<std::unique_ptr<app::Plugin>> modules;
  modules.push_back(make_app_module());
  modules.push_back(make_path_module());
  modules.push_back(make_resources_module());
  modules.push_back(make_window_module());
  modules.push_back(make_webview_module());
  return modules;
}

}  // namespace shell::core
