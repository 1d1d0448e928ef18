#include "shell/plugins/builtin/builtin_plugins.h"

namespace shell::plugins {

// The hand-over of a second launch over the session bus comes with its own issue; until then the
// plugin takes its place in the start order and claims nothing.
std::unique_ptr<app::Plugin> make_single_instance_plugin() { return std::make_unique<app::Plugin>("single-instance"); }

}  // namespace shell::plugins
