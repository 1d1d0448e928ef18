#pragma once
// Test-side expansion of permission sets, written independently of the product's grant resolution
// so the catalogues can be checked on their own.

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "context/acl/records.h"

namespace context::acl::testing {

struct Reached {
  std::string manifest_key;
  const Permission* permission;
};

// Every permission a named permission or set stands for, in member order, duplicates kept.
// A member of the form "<key>:default" that names another manifest's default set is followed there.
inline void reach(const ManifestMap& map, std::string_view manifest_key, std::string_view identifier,
                  std::vector<Reached>& out) {
  const Manifest& manifest = map.find(manifest_key)->second;
  if (identifier == default_set_identifier) {
    for (const auto& member : manifest.default_set->permissions) reach(map, manifest_key, member, out);
    return;
  }
  if (auto p = manifest.permissions.find(identifier); p != manifest.permissions.end()) {
    out.push_back({std::string(manifest_key), &p->second});
    return;
  }
  if (auto s = manifest.sets.find(identifier); s != manifest.sets.end()) {
    for (const auto& member : s->second.permissions) reach(map, manifest_key, member, out);
    return;
  }
  constexpr std::string_view suffix = ":default";
  if (identifier.ends_with(suffix)) {
    identifier.remove_suffix(suffix.size());
    if (map.contains(identifier)) return reach(map, identifier, default_set_identifier, out);
  }
  ADD_FAILURE() << "member " << identifier << " of " << manifest_key << " names nothing";
}

inline std::vector<Reached> reach(const ManifestMap& map, std::string_view manifest_key, std::string_view identifier) {
  std::vector<Reached> out;
  reach(map, manifest_key, identifier, out);
  return out;
}

// The allowed command names of the reached permissions, in order.
inline std::vector<std::string> allowed_commands(const std::vector<Reached>& reached) {
  std::vector<std::string> commands;
  for (const auto& r : reached) {
    const auto& allow = r.permission->commands.allow;
    commands.insert(commands.end(), allow.begin(), allow.end());
  }
  return commands;
}

}  // namespace context::acl::testing
