#pragma once
// The sentences the store plugin answers the page with.

#include <string_view>

namespace shell::store::text {
inline constexpr std::string_view empty_path = "the store path must not be empty or contain a NUL character";
inline constexpr std::string_view outside_data_directory = "the store path is outside the application's data directory: ";
inline constexpr std::string_view through_link = "the store path passes through a symbolic link: ";
inline constexpr std::string_view not_a_directory = "the store path passes through something that is not a folder: ";
inline constexpr std::string_view name_too_long = "the store file name is too long: ";
inline constexpr std::string_view not_json = "the store file is not valid JSON: ";
inline constexpr std::string_view not_object = "the store file does not hold a JSON object: ";
inline constexpr std::string_view not_regular = "the store file is not a regular file: ";
inline constexpr std::string_view unreadable = "could not read the store file ";
inline constexpr std::string_view unwritable = "could not write the store file ";
inline constexpr std::string_view unserializable = "the store's values cannot be written as JSON: ";
inline constexpr std::string_view options_not_object = "options must be a JSON object";
inline constexpr std::string_view defaults_not_object = "defaults must be a JSON object";
inline constexpr std::string_view bad_autosave = "autoSave must be true, false or a whole number of milliseconds from 0 to 3600000";
inline constexpr std::string_view unknown_store = "no open store has the resource id ";
}  // namespace shell::store::text
