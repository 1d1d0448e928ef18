/*
 * Names the permissions the application asks for and resolves them against the plugin manifests
 * into a grant table. Each entry pairs a manifest key with a permission or set identifier, and
 * only the opener's open-path permission carries scope values, one allow entry per base-directory
 * pattern. Resolution starts from an empty table, so any name the manifests do not know fails the
 * whole build.
 */
#include "context/grants/application_grants.h"

#include <array>
#include <string>

namespace context::grants {
namespace {

// Everything below the application's own directories, the resource directory, the home directory
// and the temporary directory: where the opener may open a path.
constexpr std::array<std::string_view, 8> open_path_patterns = {
    "$APPDATA/**", "$APPCONFIG/**", "$APPCACHE/**", "$APPLOCALDATA/**",
    "$APPLOG/**",  "$RESOURCE/**",  "$HOME/**",     "$TEMP/**",
};

// Each pattern becomes an allow entry shaped as a map {"path": pattern}; the deny list stays
// empty.
acl::ScopeLists open_path_scope() {
  acl::ScopeLists scope;
  scope.allow.reserve(open_path_patterns.size());
  for (const std::string_view pattern : open_path_patterns) {
    acl::ScopeValue::Map entry;
    entry.emplace("path", acl::ScopeValue::text(std::string(pattern)));
    scope.allow.push_back(acl::ScopeValue::map(std::move(entry)));
  }
  return scope;
}

}  // namespace

GrantRequest application_grant(std::string_view window_pattern) {
  GrantRequest grant;
  // The given pattern is the grant's only window pattern; the web view patterns stay empty.
  grant.windows.emplace_back(window_pattern);
  grant.context = acl::GrantContext::local();
  grant.permissions = {
      {"core", "default", {}},
      {"core:window", "allow-maximize", {}},
      {"core:window", "allow-minimize", {}},
      {"core:window", "allow-unmaximize", {}},
      {"core:window", "allow-set-position", {}},
      {"core:window", "allow-set-size", {}},
      {"core:window", "allow-inner-position", {}},
      {"core:window", "allow-inner-size", {}},
      {"core:window", "allow-is-maximized", {}},
      {"dialog", "default", {}},
      {"dialog", "allow-open", {}},
      {"dialog", "allow-save", {}},
      {"dialog", "allow-message", {}},
      {"fs", "default", {}},
      {"fs", "allow-exists", {}},
      {"fs", "allow-read-dir", {}},
      {"fs", "allow-read-file", {}},
      {"fs", "allow-write-file", {}},
      {"opener", "default", {}},
      {"opener", "allow-open-url", {}},
      {"opener", "allow-open-path", open_path_scope()},
      {"store", "default", {}},
      {"store", "allow-get", {}},
      {"store", "allow-set", {}},
      {"store", "allow-save", {}},
      {"store", "allow-delete", {}},
      {"deep-link", "default", {}},
  };
  return grant;
}

std::expected<acl::GrantTable, ResolutionError> build_application_grant_table(const acl::ManifestMap& manifests,
                                                                              std::string_view window_pattern) {
  acl::GrantTable table;
  // Because the table starts empty, the open-path scope values get reference 1 if they are the
  // first scoped permission reached.
  if (auto resolved = resolve_grant(manifests, application_grant(window_pattern), table); !resolved) {
    return std::unexpected(std::move(resolved.error()));
  }
  return table;
}

}  // namespace context::grants
