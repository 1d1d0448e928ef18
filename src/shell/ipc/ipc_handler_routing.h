#pragma once
// The shell's side of the application's IPC handler: calls whose name does not begin with
// "plugin:" go to the handler, and the shell answers what the handler declines.

#include <string>
#include <string_view>

#include "shell/ipc/command_call.h"

namespace shell::ipc {

inline constexpr std::string_view PLUGIN_COMMAND_PREFIX = "plugin:";

[[nodiscard]] inline bool is_plugin_command(std::string_view name) { return name.starts_with(PLUGIN_COMMAND_PREFIX); }

// "Command " + name + " not found".
[[nodiscard]] std::string command_not_found(std::string_view name);

// Hands the call to the handler; when there is none, or it declines, rejects the call with
// command_not_found. The call is answered exactly once either way.
void route_to_ipc_handler(CommandCall& call, const IpcHandler& handler);

}  // namespace shell::ipc
