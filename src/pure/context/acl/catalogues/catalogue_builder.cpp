/*
 * Expands constant command-name lists into Manifest records: each command gets an "allow-" and a
 * "deny-" permission stored under its identifier, and a default set names its members.
 */
#include "context/acl/catalogues/catalogue_builder.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace context::acl::catalogues {

std::string permission_identifier(std::string_view prefix, std::string_view command) {
  std::string identifier;
  identifier.reserve(prefix.size() + command.size());
  identifier.append(prefix);
  // The command's other characters are copied unchanged.
  std::ranges::transform(command, std::back_inserter(identifier), [](char c) { return c == '_' ? '-' : c; });
  return identifier;
}

std::vector<std::string> to_strings(Names names) { return {names.begin(), names.end()}; }

Permission command_permission(std::string identifier, Names allow, Names deny) {
  Permission permission;
  permission.identifier = std::move(identifier);
  permission.commands.allow = to_strings(allow);
  permission.commands.deny = to_strings(deny);
  return permission;
}

void add_permission(Manifest& manifest, Permission permission) {
  auto key = permission.identifier;
  // The end hint makes each insert cheap when identifiers arrive in ascending order. A repeated
  // identifier replaces the earlier permission.
  manifest.permissions.insert_or_assign(manifest.permissions.end(), std::move(key), std::move(permission));
}

void add_command_pairs(Manifest& manifest, Names commands) {
  // All "allow-" before all "deny-": with commands in ascending order this fills the map in order.
  for (const auto& command : commands) {
    // The one-element span points at the caller's name and is copied into strings at once.
    // ["emit", "emit_to"] gives allow-emit, allow-emit-to, deny-emit, deny-emit-to.
    add_permission(manifest, command_permission(permission_identifier(allow_prefix, command), {&command, 1}, {}));
  }
  for (const auto& command : commands) {
    add_permission(manifest, command_permission(permission_identifier(deny_prefix, command), {}, {&command, 1}));
  }
}

PermissionSet permission_set(std::string identifier, Names members) {
  return PermissionSet{.identifier = std::move(identifier), .description = {}, .permissions = to_strings(members)};
}

Manifest command_pair_manifest(Names commands, Names default_members) {
  Manifest manifest;
  add_command_pairs(manifest, commands);
  // Default members are stored exactly as given; they are not checked against the permissions just
  // added.
  manifest.default_set = permission_set(std::string(default_set_identifier), default_members);
  return manifest;
}

}  // namespace context::acl::catalogues
