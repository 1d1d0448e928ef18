/*
 * Builds the not-found text and hands every call to the application's handler; when the handler
 * returns true, it has answered the call itself.
 */
#include "shell/ipc/ipc_handler_routing.h"

namespace shell::ipc {

std::string command_not_found(std::string_view name) {
  std::string text = "Command ";
  text += name;
  text += " not found";
  return text;
}

void route_to_ipc_handler(CommandCall& call, const IpcHandler& handler) {
  if (handler && handler(call)) return;
  call.reply.reject(command_not_found(call.name));
}

}  // namespace shell::ipc
