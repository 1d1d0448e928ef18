#pragma once
// The process's arguments as the kernel holds them, the program path first: GTK was initialised
// without argv, so this is where plugins read them. Free of GTK.

#include <string>
#include <vector>

namespace shell::plugins {

[[nodiscard]] std::vector<std::string> process_arguments();

}  // namespace shell::plugins
