#pragma once
// What the running instance prints for one second launch, and which of its arguments are links
// of the application's scheme. Pure text work, free of GTK.

#include <string>
#include <string_view>
#include <vector>

namespace app_lib {

namespace text {
inline constexpr std::string_view second_launch_detected = "\xF0\x9F\x94\x84 Single instance: Second launch detected";
inline constexpr std::string_view arguments_label = "   Args: ";
inline constexpr std::string_view directory_label = "   CWD: ";
inline constexpr std::string_view deep_link_found = "   \xE2\x9C\x85 Found deep link in args: ";
}  // namespace text

inline constexpr std::string_view deep_link_prefix = "parchmint://";
inline constexpr std::string_view deep_link_event = "deep-link-received";

// Between double quotes, with backslash, quote, tab, CR, LF and NUL escaped by letter and every
// other character that does not print as \u{hex}.
[[nodiscard]] std::string quoted_form(std::string_view text);

// "[" + the quoted elements joined by ", " + "]".
[[nodiscard]] std::string list_form(const std::vector<std::string>& elements);

// Byte-wise and case-sensitive; the prefix alone counts.
[[nodiscard]] bool is_deep_link(std::string_view argument);

// Every line of one hand-over, each ended by a line feed, in printing order.
[[nodiscard]] std::string handover_lines(const std::vector<std::string>& arguments, std::string_view working_directory);

}  // namespace app_lib
