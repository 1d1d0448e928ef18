/*
 * Routes the host's three save-transaction commands from an IPC call to their operations. The
 * call's name picks an entry from a fixed table. Both path arguments are then read from the
 * payload, and the call is answered with null on success or with a rejection text. The function
 * returns true whenever the name matched.
 */
#include "dispatcher/dispatcher.h"

#include <array>
#include <string_view>
#include <utility>

#include "dispatcher/command_arguments.h"
#include "pdf_save_transaction/commands.h"

namespace app_lib {
namespace {

using Operation = pdf_save_transaction::Outcome (*)(const shell::AppHandle&, std::string, std::string);

struct HostCommand {
  std::string_view name;
  Operation run;
};

constexpr std::array<HostCommand, 3> HOST_COMMANDS{{
    {"prepare_pdf_save_transaction", &pdf_save_transaction::prepare_pdf_save_transaction},
    {"commit_pdf_save_transaction", &pdf_save_transaction::commit_pdf_save_transaction},
    {"discard_pdf_save_transaction", &pdf_save_transaction::discard_pdf_save_transaction},
}};

constexpr std::string_view DESTINATION_PATH = "destinationPath";
constexpr std::string_view TEMPORARY_PATH = "temporaryPath";

}  // namespace

bool dispatch_host_command(shell::ipc::CommandCall& call) {
  const HostCommand* command = nullptr;
  for (const auto& candidate : HOST_COMMANDS) {
    if (candidate.name == call.name) command = &candidate;  // whole name, byte for byte
  }
  if (command == nullptr) return false;

  // The destination is read first, so a payload lacking both keys is rejected with a text naming
  // destinationPath.
  auto destination = string_argument(call.payload, command->name, DESTINATION_PATH);
  if (!destination) {
    call.reply.reject(std::move(destination.error()));
    return true;
  }
  auto temporary = string_argument(call.payload, command->name, TEMPORARY_PATH);
  if (!temporary) {
    call.reply.reject(std::move(temporary.error()));
    return true;
  }
  // Both strings are moved into the operation, destination first. A failed outcome becomes the
  // command's sentence as the rejection.
  const auto outcome = command->run(call.app, std::move(*destination), std::move(*temporary));
  if (outcome) {
    call.reply.resolve(nullptr);
  } else {
    call.reply.reject(std::string(pdf_save_transaction::sentence(outcome.error())));
  }
  return true;
}

}  // namespace app_lib
