#include "shell/bridge/ipc_message.h"

#include <utility>

namespace shell::bridge {

std::expected<MessageCall, MessageError> parse_ipc_message(std::string_view text) {
  auto message = nlohmann::json::parse(text, nullptr, false);
  if (message.is_discarded()) return std::unexpected(MessageError::not_json);
  if (!message.is_array() || message.size() != 2 || !message[0].is_string()) {
    return std::unexpected(MessageError::bad_shape);
  }
  auto& name = message[0].get_ref<std::string&>();
  if (name.empty()) return std::unexpected(MessageError::bad_shape);
  return MessageCall{std::move(name), std::move(message[1])};
}

}  // namespace shell::bridge
