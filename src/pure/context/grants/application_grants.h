#pragma once
// The application's grant: what the page may call, from the window "main" of its own content.

#include <expected>
#include <string_view>

#include "context/acl/records.h"
#include "context/grants/grant_resolution.h"

namespace context::grants {

// The permissions the application names, for `window_pattern`, no web view pattern, local context.
[[nodiscard]] GrantRequest application_grant(std::string_view window_pattern);

// The application's grant table, resolved from the catalogues so the two cannot disagree.
[[nodiscard]] std::expected<acl::GrantTable, ResolutionError> build_application_grant_table(
    const acl::ManifestMap& manifests, std::string_view window_pattern);

}  // namespace context::grants
