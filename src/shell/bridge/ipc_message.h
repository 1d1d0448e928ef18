#pragma once
// The form of one call as the relay hands it to the message handler: the text `[name, arguments]`
// with the arguments as the page's bridge wrote them, or `[name, arguments, upload]` for a byte
// call whose bytes came ahead as that upload, the arguments then being the ones beside the bytes.
// The reply goes back as text the relay hands on as it is.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge/answer_encoding.h"
#include "bridge/page_json.h"

namespace shell::bridge {

struct MessageCall {
  std::string name;
  nlohmann::json args;
  std::optional<std::uint64_t> upload;
};

enum class MessageError : std::uint8_t {
  not_json,   // the text does not parse
  bad_shape,  // not an array of a non-empty name, one value and maybe an upload number
  too_deep,   // nested past what page JSON may be
  too_large,  // longer than one message may be
};

// The sentence the page's promise is rejected with.
[[nodiscard]] std::string_view message_error_sentence(MessageError error);

[[nodiscard]] std::expected<MessageCall, MessageError> parse_ipc_message(std::string_view text);

// "+" and the value, or "-" and the rejection value.
[[nodiscard]] std::string relay_reply(const JsonText& answer);
// "=" and the id under which the bridge already holds the bytes of the answer.
[[nodiscard]] std::string relay_bytes_reply(std::uint64_t id);

}  // namespace shell::bridge
