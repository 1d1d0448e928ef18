#pragma once
// Reading a command's JSON arguments. Every reader answers the value or the sentence that tells
// the page what was wrong; a byte payload, a non-object or a wrong kind is refused, never guessed.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ipc/command_call.h"

namespace shell::core {

namespace text {
inline constexpr std::string_view arguments_not_object = "the arguments must be a JSON object";
inline constexpr std::string_view missing_argument = "missing argument: ";
inline constexpr std::string_view not_a_text = " must be a text";
inline constexpr std::string_view not_a_number = " must be a finite number";
inline constexpr std::string_view not_an_integer = " must be a whole number from 0 to 4294967295";
inline constexpr std::string_view not_texts = " must be a list of texts";
inline constexpr std::string_view out_of_range = " is out of range";
}  // namespace text

template <typename T>
using Parsed = std::expected<T, std::string>;

// The argument object; JSON null stands for no arguments (an empty object).
[[nodiscard]] Parsed<nlohmann::json> argument_object(const ipc::Payload& payload);

[[nodiscard]] Parsed<std::string> text_argument(const nlohmann::json& args, std::string_view name);
// Absent or null gives nullopt; present with another kind is an error.
[[nodiscard]] Parsed<std::optional<std::string>> optional_text_argument(const nlohmann::json& args, std::string_view name);
[[nodiscard]] Parsed<std::vector<std::string>> texts_argument(const nlohmann::json& args, std::string_view name);
// A finite number within [low, high].
[[nodiscard]] Parsed<double> number_argument(const nlohmann::json& args, std::string_view name, double low, double high);
[[nodiscard]] Parsed<std::uint32_t> id_argument(const nlohmann::json& args, std::string_view name);

}  // namespace shell::core
