#pragma once
// What an answer of a command becomes before a transport carries it to the page: JSON text (a
// value or a rejection value), bytes held in memory, or an open file the page's side reads.

#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "ipc/command_call.h"

namespace shell::bridge {

struct JsonText {
  std::string text;
  bool rejected = false;
};

using EncodedAnswer = std::variant<JsonText, ipc::Bytes, ipc::FileBytes>;

// The text the page parses. A string that is not UTF-8 is written with replacement characters,
// so no value a command answers with can fail to reach the page.
[[nodiscard]] std::string json_text(const nlohmann::json& value);

[[nodiscard]] EncodedAnswer encode_answer(ipc::Answer answer);

// A refusal the transport itself makes, in the form of a command's.
[[nodiscard]] JsonText rejection_text(std::string_view sentence);

}  // namespace shell::bridge
