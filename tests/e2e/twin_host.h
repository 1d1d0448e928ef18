#pragma once
// The real program over a fixture front-end, for the pages that check the shell from inside.
// Its IPC handler answers the tests' own commands first and hands every other call to the host's
// dispatcher.

#include <cstdint>
#include <span>

#include "ipc/command_call.h"

namespace e2e {

// Appends one line to $PARCHMINT_E2E_REPORT.
void append_report(const nlohmann::json& line);

// "e2e_report": a JSON payload is appended as one line to $PARCHMINT_E2E_REPORT, a byte payload
// is answered with its length and FNV-1a hash so the page can check what arrived. False for any
// other command.
bool answer_report(shell::ipc::CommandCall& call);

// Runs the program over the asset table in `blob`; `handler` sees every call and answers false
// for one it leaves to the host. Returns 2 when the table does not load.
int run_twin(std::span<const std::uint8_t> blob, shell::ipc::IpcHandler handler);

}  // namespace e2e
