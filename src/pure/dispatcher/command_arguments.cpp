/*
 * Takes a command's string argument out of a call payload and builds the rejection texts when it
 * cannot. string_argument checks, in order, that the payload is JSON rather than bytes, that it is
 * an object holding the key, and that the member is a string. argument_error wraps each failure's
 * detail in one fixed frame. For a value of the wrong type, json_value_description names what was
 * found, and floats are printed by float_text without an exponent.
 */
#include "dispatcher/command_arguments.h"

#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <variant>

namespace app_lib {
namespace {

// The page's texts for argument errors, in the order they are put together.
constexpr std::string_view INVALID_ARGS = "invalid args `";
constexpr std::string_view FOR_COMMAND = "` for command `";
constexpr std::string_view DETAIL_SEPARATOR = "`: ";
constexpr std::string_view COMMAND = "command ";
constexpr std::string_view EXPECTED_VALUE_FOR_KEY = " expected a value for key ";
constexpr std::string_view BUT_BYTES_PAYLOAD = " but the IPC call used a bytes payload";
constexpr std::string_view MISSING_REQUIRED_KEY = " missing required key ";
constexpr std::string_view INVALID_TYPE = "invalid type: ";
constexpr std::string_view EXPECTED_STRING = ", expected a string";

// Puts the detail inside the frame: key "temporaryPath", command "c" and detail "d" give "invalid
// args `temporaryPath` for command `c`: d". The reserve sizes the string for the whole text at
// once.
std::string argument_error(std::string_view command, std::string_view key, std::string_view detail) {
  std::string text;
  text.reserve(INVALID_ARGS.size() + key.size() + FOR_COMMAND.size() + command.size() + DETAIL_SEPARATOR.size() +
               detail.size());
  text.append(INVALID_ARGS).append(key).append(FOR_COMMAND).append(command).append(DETAIL_SEPARATOR).append(detail);
  return text;
}

std::string concat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const auto part : parts) text.append(part);
  return text;
}

// Rust-style float text: the shortest digits that read back as the same number, written out
// without an exponent and always with a decimal point: 1.5, 100.0, 0.0000001, 18446744073709552000.0.
std::string float_text(double value) {
  char buffer[32];
  // With no precision given, to_chars writes the shortest digits that read back as the same
  // double, in the form d.ddde±xx.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view scientific(buffer, error == std::errc{} ? end : buffer);
  if (scientific.find('e') == std::string_view::npos) return std::string(scientific);  // inf, nan: never in JSON
  std::string text;
  if (scientific.starts_with('-')) {
    text += '-';
    scientific.remove_prefix(1);
  }
  const auto exponent_at = scientific.find('e');
  std::string digits(1, scientific[0]);
  // Collects the significant digits without the point: "1.5e+00" gives "15", and "1e+02" has no
  // point, so it gives "1".
  if (scientific[1] == '.') digits.append(scientific.substr(2, exponent_at - 2));
  auto exponent_text = scientific.substr(exponent_at + 1);
  if (exponent_text.starts_with('+')) exponent_text.remove_prefix(1);
  int exponent = 0;
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
  // For 1.5 the exponent is 0, so point is 1 and the text is "1.5". For 100 the point is 3 with
  // one digit, so two zeros and ".0" make "100.0". For 1e-07 the point is -6, so six zeros follow
  // "0." before the digit.
  const int point = exponent + 1;  // digits before the decimal point
  if (point <= 0) {
    text.append("0.").append(static_cast<std::size_t>(-point), '0').append(digits);
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    text.append(digits).append(static_cast<std::size_t>(point) - digits.size(), '0').append(".0");
  } else {
    text.append(digits, 0, static_cast<std::size_t>(point)).append(".").append(digits, static_cast<std::size_t>(point));
  }
  return text;
}

// How the type error names the value found in place of a string.
std::string json_value_description(const nlohmann::json& value) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null:
    // A discarded value is described the same as null.
    case Type::discarded:
      return "null";
    case Type::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Type::number_integer:
      return concat({"integer `", std::to_string(value.get<std::int64_t>()), "`"});
    case Type::number_unsigned:
      return concat({"integer `", std::to_string(value.get<std::uint64_t>()), "`"});
    case Type::number_float:
      return concat({"floating point `", float_text(value.get<double>()), "`"});
    case Type::string:  // what is expected, so never described
      return "string";
    case Type::array:
      return "sequence";
    case Type::object:
      return "map";
    case Type::binary:
      return "byte array";
  }
  // Reached only for a type value outside the cases listed above.
  return "null";
}

}  // namespace

std::expected<std::string, std::string> string_argument(const shell::ipc::Payload& payload, std::string_view command,
                                                        std::string_view key) {
  const auto* arguments = std::get_if<nlohmann::json>(&payload);
  if (arguments == nullptr) {
    return std::unexpected(
        argument_error(command, key, concat({COMMAND, command, EXPECTED_VALUE_FOR_KEY, key, BUT_BYTES_PAYLOAD})));
  }
  // find is called only on an object. An array, number or null payload is reported as a missing
  // key, the same as an object that lacks the key.
  const auto member = arguments->is_object() ? arguments->find(key) : arguments->end();
  if (!arguments->is_object() || member == arguments->end()) {
    return std::unexpected(argument_error(command, key, concat({COMMAND, command, MISSING_REQUIRED_KEY, key})));
  }
  // The found value is not converted: a number or boolean is a type error that quotes the value,
  // such as "invalid type: integer `5`, expected a string".
  if (!member->is_string()) {
    return std::unexpected(
        argument_error(command, key, concat({INVALID_TYPE, json_value_description(*member), EXPECTED_STRING})));
  }
  return member->get<std::string>();
}

}  // namespace app_lib
