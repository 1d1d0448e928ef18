/*
 * Parses the relay's text form of a call and builds the text replies sent back through the relay.
 * Page JSON errors are mapped onto message errors, so every failure gets the sentence the page's
 * promise is rejected with.
 */
#include "bridge/ipc_message.h"

#include <string>
#include <utility>

#include "bridge/texts.h"

namespace shell::bridge {

namespace {

MessageError message_error(PageJsonError error) {
  switch (error) {
    case PageJsonError::too_deep: return MessageError::too_deep;
    case PageJsonError::too_large: return MessageError::too_large;
    case PageJsonError::not_json: break;
  }
  // Any page JSON error other than depth or size counts as not JSON, including a value the switch
  // does not list.
  return MessageError::not_json;
}

}  // namespace

std::string_view message_error_sentence(MessageError error) {
  switch (error) {
    case MessageError::bad_shape: return text::bad_request;
    case MessageError::too_deep: return page_json_sentence(PageJsonError::too_deep);
    case MessageError::too_large: return page_json_sentence(PageJsonError::too_large);
    case MessageError::not_json: break;
  }
  return page_json_sentence(PageJsonError::not_json);
}

std::expected<MessageCall, MessageError> parse_ipc_message(std::string_view text) {
  auto message = parse_page_json(text);
  if (!message) return std::unexpected(message_error(message.error()));
  // For example, ["read", {}] and ["read", null, 7] pass, while ["read"], a four-element array or
  // a number as the name is a bad shape.
  if (!message->is_array() || message->size() < 2 || message->size() > 3 || !(*message)[0].is_string()) {
    return std::unexpected(MessageError::bad_shape);
  }
  auto& name = (*message)[0].get_ref<std::string&>();
  if (name.empty()) return std::unexpected(MessageError::bad_shape);
  std::optional<std::uint64_t> upload;
  if (message->size() == 3) {
    const auto& number = (*message)[2];
    // Upload ids start at 1: zero, a negative number or a fractional number is refused.
    if (!number.is_number_unsigned() || number.get<std::uint64_t>() == 0) return std::unexpected(MessageError::bad_shape);
    upload = number.get<std::uint64_t>();
  }
  return MessageCall{std::move(name), std::move((*message)[1]), upload};
}

// For example, a value 5 becomes "+5", and a rejection "no" becomes "-\"no\"".
std::string relay_reply(const JsonText& answer) {
  return (answer.rejected ? "-" : "+") + answer.text;
}

std::string relay_bytes_reply(std::uint64_t id) { return "=" + std::to_string(id); }

}  // namespace shell::bridge
