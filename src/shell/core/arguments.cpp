/*
 * Reads typed values out of a command's JSON argument object, each reader answering either the
 * value or a sentence for the page. argument_object first unwraps the payload into an object, and
 * the named readers then go through member, which treats an absent key and a JSON null alike as
 * missing. Error sentences are built by putting the argument name before or after a fixed phrase
 * from text.
 */
#include "core/arguments.h"

#include <cmath>

namespace shell::core {

namespace {

std::string sentence(std::string_view name, std::string_view rest) { return std::string(name) + std::string(rest); }

// Answers a pointer into args rather than a copy, so it is valid only while args lives. A key
// holding null counts as missing, so {"path": null} gives "missing argument: path".
Parsed<const nlohmann::json*> member(const nlohmann::json& args, std::string_view name) {
  auto found = args.find(name);
  if (found == args.end() || found->is_null()) return std::unexpected(sentence(text::missing_argument, name));
  return &*found;
}

}  // namespace

// A payload that is not JSON is refused, and so are arrays, strings and numbers. Null becomes {}
// so that a command sent with no arguments still reads as an object in which every key is absent.
Parsed<nlohmann::json> argument_object(const ipc::Payload& payload) {
  const auto* json = std::get_if<nlohmann::json>(&payload);
  if (!json || !(json->is_object() || json->is_null())) return std::unexpected(std::string(text::arguments_not_object));
  return json->is_null() ? nlohmann::json::object() : *json;
}

Parsed<std::string> text_argument(const nlohmann::json& args, std::string_view name) {
  auto value = member(args, name);
  if (!value) return std::unexpected(value.error());
  if (!(*value)->is_string()) return std::unexpected(sentence(name, text::not_a_text));
  return (*value)->get<std::string>();
}

Parsed<std::optional<std::string>> optional_text_argument(const nlohmann::json& args, std::string_view name) {
  auto found = args.find(name);
  if (found == args.end() || found->is_null()) return std::optional<std::string>();
  if (!found->is_string()) return std::unexpected(sentence(name, text::not_a_text));
  return std::optional(found->get<std::string>());
}

Parsed<std::vector<std::string>> texts_argument(const nlohmann::json& args, std::string_view name) {
  auto value = member(args, name);
  if (!value) return std::unexpected(value.error());
  if (!(*value)->is_array()) return std::unexpected(sentence(name, text::not_texts));
  std::vector<std::string> texts;
  texts.reserve((*value)->size());
  // The first element of another kind fails the whole list; no partial list is ever answered.
  for (const auto& item : **value) {
    if (!item.is_string()) return std::unexpected(sentence(name, text::not_texts));
    texts.push_back(item.get<std::string>());
  }
  return texts;
}

Parsed<double> number_argument(const nlohmann::json& args, std::string_view name, double low, double high) {
  auto value = member(args, name);
  if (!value) return std::unexpected(value.error());
  if (!(*value)->is_number()) return std::unexpected(sentence(name, text::not_a_number));
  double number = (*value)->get<double>();
  // A value that passed is_number but is not finite gets the same sentence as a non-number.
  if (!std::isfinite(number)) return std::unexpected(sentence(name, text::not_a_number));
  // Both bounds are inclusive: with low 1 and high 32767, the values 1 and 32767 pass but 0.5 and
  // 32767.5 do not.
  if (number < low || number > high) return std::unexpected(sentence(name, text::out_of_range));
  return number;
}

Parsed<std::uint32_t> id_argument(const nlohmann::json& args, std::string_view name) {
  auto value = member(args, name);
  if (!value) return std::unexpected(value.error());
  // Three number kinds are tried in turn: unsigned integers up to 0xFFFFFFFF; floats that are
  // whole and in range (3.0 gives 3, 3.5 fails); and signed integers that are not negative.
  // Anything else, such as -1 or 4294967296, gets the not_an_integer sentence.
  if ((*value)->is_number_unsigned() && (*value)->get<std::uint64_t>() <= 0xFFFFFFFFu)
    return static_cast<std::uint32_t>((*value)->get<std::uint64_t>());
  if ((*value)->is_number_float()) {
    double number = (*value)->get<double>();
    if (number >= 0 && number <= 4294967295.0 && std::floor(number) == number) return static_cast<std::uint32_t>(number);
  }
  if ((*value)->is_number_integer() && (*value)->get<std::int64_t>() >= 0 && (*value)->get<std::int64_t>() <= 0xFFFFFFFF)
    return static_cast<std::uint32_t>((*value)->get<std::int64_t>());
  return std::unexpected(sentence(name, text::not_an_integer));
}

}  // namespace shell::core
