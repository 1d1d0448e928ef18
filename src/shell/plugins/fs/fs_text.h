/*
 * Every sentence the fs commands send back to the page, as constants that callers join with a
 * path, a member name or a number.
 */
#pragma once
// The sentences the fs commands answer the page with. A failure of the system names the path as
// the page sent it and the system's reason after ": ".

#include <string_view>

namespace shell::fs::text {
inline constexpr std::string_view forbidden_path = "forbidden path: ";
inline constexpr std::string_view not_a_variable = "baseDir must be a base-directory variable such as \"$HOME\": ";
inline constexpr std::string_view options_not_object = "options must be an object";
// Begins with a space because it follows the member's name: "read must be true or false".
inline constexpr std::string_view not_a_flag = " must be true or false";
// The range matches read_mode, which accepts 0 through 0777.
inline constexpr std::string_view mode_out_of_range = "mode must be a whole number from 0 to 511 (0o777): permission bits only";
inline constexpr std::string_view truncate_needs_write = "truncate needs write access without append";
inline constexpr std::string_view create_needs_write = "create and createNew need write or append access";
inline constexpr std::string_view bytes_missing = "this command needs a byte payload";

// Each of these prefixes ends in a space because failure() appends the path as sent, then ": " and
// the system's reason.
inline constexpr std::string_view cannot_open = "Unable to open ";
inline constexpr std::string_view cannot_read = "Unable to read ";
inline constexpr std::string_view cannot_write = "Unable to write ";
inline constexpr std::string_view cannot_inspect = "Unable to look at ";
inline constexpr std::string_view cannot_create_directory = "Unable to create the directory ";
inline constexpr std::string_view cannot_list = "Unable to list the directory ";
inline constexpr std::string_view not_regular_file = "it is not a regular file";
inline constexpr std::string_view not_utf8 = "it is not valid UTF-8 text";
// 1 GiB is read_limit_bytes, 1 << 30.
inline constexpr std::string_view too_large = "it is larger than the 1 GiB that one read may bring into memory";
inline constexpr std::string_view line_too_long = "a line is longer than the 1 GiB that one read may bring into memory";

// Ends in ": " because room_for_handle appends the per-page limit as a number.
inline constexpr std::string_view too_many_handles =
    "the page holds as many file handles and line readers as it may at once: ";

inline constexpr std::string_view no_resources = "file handles are not available before the resources module starts";
// Followed by the rid the page sent.
inline constexpr std::string_view no_file_handle = "no open file handle has the id ";
inline constexpr std::string_view no_line_reader = "no open line reader has the id ";
// Followed by the path the handle was opened with.
inline constexpr std::string_view handle_not_writable = "the file handle was not opened for writing: ";
}  // namespace shell::fs::text
