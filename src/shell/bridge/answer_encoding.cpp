/*
 * Turns a command's answer into what a transport carries: a JSON value or an error becomes JSON
 * text marked as resolved or rejected, while byte and file answers pass through unchanged.
 */
#include "bridge/answer_encoding.h"

#include <utility>

namespace shell::bridge {

std::string json_text(const nlohmann::json& value) {
  // An indent of -1 gives the compact one-line form, and with ASCII escaping off other characters
  // stay as UTF-8.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

EncodedAnswer encode_answer(ipc::Answer answer) {
  if (!answer) return JsonText{json_text(answer.error()), true};
  if (auto* value = std::get_if<nlohmann::json>(&*answer)) return JsonText{json_text(*value), false};
  if (auto* bytes = std::get_if<ipc::Bytes>(&*answer)) return std::move(*bytes);
  return std::get<ipc::FileBytes>(std::move(*answer));
}

JsonText rejection_text(std::string_view sentence) { return JsonText{json_text(nlohmann::json(sentence)), true}; }

}  // namespace shell::bridge
