#pragma once
// Resolving one grant of named permissions and sets into grant-table entries.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/acl/records.h"

namespace context::grants {

// One name of a grant: a permission or set of a manifest ("default" names its default set),
// optionally with scope values given together with it.
struct NamedPermission {
  std::string_view manifest;
  std::string_view identifier;
  std::optional<acl::ScopeLists> scope;
};

// One grant: the names it grants, for which window and web view patterns, from which context.
struct GrantRequest {
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  acl::GrantContext context;
  std::vector<NamedPermission> permissions;
};

struct ResolutionError {
  std::string description;
  friend bool operator==(const ResolutionError&, const ResolutionError&) = default;
};

// Adds the grant's entries to `table`:
//  - a set stands for its members, recursively ("<manifest>:<identifier>" names another manifest's);
//  - each allowed (denied) command text of a reached permission adds one grant under
//    "plugin:" + plugin name + "|" + text to `allowed` (`denied`);
//  - scope values that come with a permission naming commands become a new `scopes_by_ref` entry,
//    numbered on from the table's highest (the first is 1), carried by every grant it makes;
//  - a permission naming no command appends its scope values to its plugin's `plugin_scopes` entry.
// Names that do not resolve fail the whole grant and leave `table` unchanged.
[[nodiscard]] std::expected<void, ResolutionError> resolve_grant(const acl::ManifestMap& manifests,
                                                                 const GrantRequest& grant, acl::GrantTable& table);

}  // namespace context::grants
