/*
 * Each sentence that ends in ": " or in a space is a prefix that is followed by a path or a
 * resource id.
 */
#pragma once
// The sentences the store plugin answers the page with.

#include <string_view>

namespace shell::store::text {
inline constexpr std::string_view empty_path = "the store path must not be empty or contain a NUL character";
// Given when ".." climbs above the start, when an absolute path is not below the data directory,
// or when the path folds to nothing.
inline constexpr std::string_view outside_data_directory = "the store path is outside the application's data directory: ";
inline constexpr std::string_view through_link = "the store path passes through a symbolic link: ";
// Given when an open on the way fails with ENOTDIR, as when a plain file stands where a folder
// should be.
inline constexpr std::string_view not_a_directory = "the store path passes through something that is not a folder: ";
inline constexpr std::string_view name_too_long = "the store file name is too long: ";
inline constexpr std::string_view not_json = "the store file is not valid JSON: ";
inline constexpr std::string_view not_object = "the store file does not hold a JSON object: ";
inline constexpr std::string_view not_regular = "the store file is not a regular file: ";
// failure() appends the file's full path, ": " and the system's text for errno to this and to
// unwritable.
inline constexpr std::string_view unreadable = "could not read the store file ";
inline constexpr std::string_view unwritable = "could not write the store file ";
inline constexpr std::string_view unserializable = "the store's values cannot be written as JSON: ";
inline constexpr std::string_view options_not_object = "options must be a JSON object";
inline constexpr std::string_view defaults_not_object = "defaults must be a JSON object";
// The bound must match longest_autosave_ms in the plugin.
inline constexpr std::string_view bad_autosave = "autoSave must be true, false or a whole number of milliseconds from 0 to 3600000";
inline constexpr std::string_view unknown_store = "no open store has the resource id ";
// 256 MiB is largest_store; these sentences write out the number and must change with it.
inline constexpr std::string_view store_too_large =
    "the store would be larger than 256 MiB written out, so the change was not made: ";
inline constexpr std::string_view file_too_large = "the store file is larger than 256 MiB: ";
// 16 is most_open_stores, written out here as text.
inline constexpr std::string_view too_many_stores =
    "at most 16 stores can be open at once; close one before loading another: ";
// 16 is the deepest bound in store_location.cpp.
inline constexpr std::string_view path_too_deep = "the store path has more than 16 folders: ";
// 4095 is longest_path, PATH_MAX less its NUL.
inline constexpr std::string_view path_too_long = "the store path is longer than 4095 bytes";
}  // namespace shell::store::text
