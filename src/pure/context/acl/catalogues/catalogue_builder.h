#pragma once
// Construction helpers shared by the catalogue tables: every catalogue is written as constant
// name lists and expanded here into its records.

#include <span>
#include <string>
#include <string_view>

#include "context/acl/records.h"

namespace context::acl::catalogues {

using Names = std::span<const std::string_view>;

inline constexpr std::string_view allow_prefix = "allow-";
inline constexpr std::string_view deny_prefix = "deny-";

// prefix + command with every "_" written "-", e.g. ("allow-", "set_size") -> "allow-set-size".
[[nodiscard]] std::string permission_identifier(std::string_view prefix, std::string_view command);

[[nodiscard]] std::vector<std::string> to_strings(Names names);

[[nodiscard]] Permission command_permission(std::string identifier, Names allow, Names deny);

// Stores the permission under its own identifier.
void add_permission(Manifest& manifest, Permission permission);

// The "allow-" and "deny-" permission over each command, each naming that command alone.
void add_command_pairs(Manifest& manifest, Names commands);

[[nodiscard]] PermissionSet permission_set(std::string identifier, Names members);

// A manifest made only of command pairs and a default set, as most catalogues are.
[[nodiscard]] Manifest command_pair_manifest(Names commands, Names default_members);

}  // namespace context::acl::catalogues
