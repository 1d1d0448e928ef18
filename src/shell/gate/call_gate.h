#pragma once
// The gate every call of the page passes: "plugin:" calls through the access-control authority
// to the plugin's command, every other name to the application's IPC handler. Free of GTK.

#include <map>
#include <string>
#include <string_view>

#include "acl/authority.h"
#include "app/plugin.h"
#include "ipc/command_call.h"

namespace shell::gate {

// Who made the call, as the shell determined it from the engine: never taken from the page.
struct Caller {
  std::string window_label;
  std::string webview_label;
  acl::CallOrigin origin;
};

using PluginMap = std::map<std::string, app::Plugin*, std::less<>>;

// Answers the call exactly once, now or (for a command that finishes later) through its reply
// channel. A page that is not the application's own content gets every call refused: plugin calls
// by the authority, the host's own commands here, since they were never meant for other pages.
void route_call(ipc::CommandCall& call, const Caller& caller, const acl::Authority& authority,
                const PluginMap& plugins, const ipc::IpcHandler& handler, app::Runtime& runtime);

}  // namespace shell::gate
