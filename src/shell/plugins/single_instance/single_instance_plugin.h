#pragma once
// The single-instance plugin. The first instance on the user's session bus owns the hand-over's
// bus name and serves it on a connection thread of its own; a later launch hands its arguments
// and working directory to that instance during its start and ends with status 0, no window
// opened. Without a usable bus the program runs as an instance of its own.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/plugin.h"

namespace shell::plugins {

// Runs on the plugin's connection thread, one hand-over at a time, before the caller is answered.
// Only the runtime's thread-safe members (emit_all, emit_to) may be used there.
using SecondLaunchCallback = std::function<void(app::Runtime& runtime, const std::vector<std::string>& arguments,
                                                const std::string& working_directory)>;

[[nodiscard]] std::unique_ptr<app::Plugin> make_single_instance_plugin(SecondLaunchCallback on_second_launch);

}  // namespace shell::plugins
