#pragma once
// The form of one JSON call as the relay hands it to the message handler: the text
// `[name, arguments]`, with the arguments as the page's bridge wrote them.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/bridge/page_json.h"

namespace shell::bridge {

struct MessageCall {
  std::string name;
  nlohmann::json args;
};

enum class MessageError : std::uint8_t {
  not_json,   // the text does not parse
  bad_shape,  // not an array of a non-empty name and one value
  too_deep,   // nested past what page JSON may be
  too_large,  // longer than one message may be
};

// The sentence the page's promise is rejected with.
[[nodiscard]] std::string_view message_error_sentence(MessageError error);

[[nodiscard]] std::expected<MessageCall, MessageError> parse_ipc_message(std::string_view text);

}  // namespace shell::bridge
