#pragma once
// The host library's entry: assembles the shell with the six plugins, builds the application
// context on its own thread, and runs the window "main" until it closes.

#include "ipc/command_call.h"
#include "startup/context_thread.h"

namespace context::assets {
class AssetTable;
}

namespace app_lib {

// Ends the process: 0 after the window closed and the plugins' exit handling ran, 101 when the
// context cannot be built or the application cannot run. Returns only if the shell's run returns.
void run();

// The same start-up with another front-end, IPC handler or context builder, for running the real
// program in tests. The plugins, the grants and the window stay as they are.
struct RunOverrides {
  const context::assets::AssetTable* assets = nullptr;  // nullptr: the embedded web application
  shell::ipc::IpcHandler ipc_handler;                    // empty: the host's dispatcher
  ContextBuild build_context;                            // empty: context::build_application_context
};
void run(RunOverrides overrides);

}  // namespace app_lib
