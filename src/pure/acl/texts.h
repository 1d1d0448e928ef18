#pragma once
// The sentences a refused or misrouted call answers the page with.

#include <cstdint>
#include <string>
#include <string_view>

namespace shell::acl {

namespace text {
inline constexpr std::string_view command = "Command ";
inline constexpr std::string_view not_allowed = " not allowed by ACL";
inline constexpr std::string_view plugin = "plugin ";
inline constexpr std::string_view not_found = " not found";
inline constexpr std::string_view missing_command_scope = "missing command scope for key ";
}  // namespace text

// "Command " + full name + " not allowed by ACL"
[[nodiscard]] std::string not_allowed_by_acl(std::string_view call_name);
// "plugin " + plugin name + " not found"
[[nodiscard]] std::string plugin_not_found(std::string_view plugin);
// "Command " + command name + " not found"
[[nodiscard]] std::string command_not_found(std::string_view command);
// "missing command scope for key " + number
[[nodiscard]] std::string missing_command_scope(std::uint64_t scope_ref);

}  // namespace shell::acl
