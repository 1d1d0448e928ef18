#pragma once
// The core module "resources": close {rid} drops the page's resource of that id -> null.
// Starting it puts the application's resource table into the application handle.

#include <memory>
#include <string_view>

#include "app/plugin.h"

namespace shell::core {

namespace text {
inline constexpr std::string_view unknown_resource = "no open resource has the id ";
}  // namespace text

[[nodiscard]] std::unique_ptr<app::Plugin> make_resources_module();

}  // namespace shell::core
