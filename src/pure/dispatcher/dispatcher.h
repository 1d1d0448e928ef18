#pragma once
// The IPC handler of the host's own commands: the three save-transaction commands.

#include "ipc/command_call.h"

namespace app_lib {

// Runs a recognised command at once on the calling thread and answers the call: JSON null on
// success, the command's sentence (or the argument error) as a JSON string otherwise. Returns false,
// leaving the call unanswered, for any other name, which the shell then answers itself.
bool dispatch_host_command(shell::ipc::CommandCall& call);

}  // namespace app_lib
