/*
 * Expands a grant's named permissions into grant-table entries by walking permission sets
 * recursively through the manifests. resolve_grant resolves the names in order into a copy of the
 * table and moves the copy back only when every name resolved. The Resolver holds references to
 * the manifests, the grant and that copy, plus the next scope reference number.
 */
#include "context/grants/grant_resolution.h"

#include <utility>

namespace context::grants {
namespace {

// Deep enough for any sane catalogue, shallow enough to stop a cycle of sets long before the stack.
constexpr int max_set_depth = 32;

class Resolver {
 public:
  Resolver(const acl::ManifestMap& manifests, const GrantRequest& grant, acl::GrantTable& table)
      : manifests_(manifests), grant_(grant), table_(table) {
    // The last entry has the highest key: keys {1, 4} start new references at 5, and an empty map
    // starts at 1.
    next_ref_ = table.scopes_by_ref.empty() ? 1 : table.scopes_by_ref.rbegin()->first + 1;
  }

  // A plain permission is granted directly; the default set or a named set recurses into each
  // member with the same given scope and one more depth. The grant's own name is depth 0, so
  // nesting through depth 32 passes and depth 33 fails.
  std::expected<void, ResolutionError> name(std::string_view manifest_key, std::string_view identifier,
                                            const std::optional<acl::ScopeLists>& given, int depth) {
    if (depth > max_set_depth) return fail("permission sets nest too deeply at ", manifest_key, identifier);
    const auto manifest = manifests_.find(manifest_key);
    if (manifest == manifests_.end()) return fail("no manifest for ", manifest_key, identifier);
    const acl::Manifest& m = manifest->second;

    const acl::PermissionSet* set = nullptr;
    // Tested first, so the default identifier always selects the default set even if a permission
    // or set bears the same name.
    if (identifier == acl::default_set_identifier) {
      if (!m.default_set) return fail("no default set in ", manifest_key, identifier);
      set = &*m.default_set;
    } else if (const auto permission = m.permissions.find(identifier); permission != m.permissions.end()) {
      grant_permission(manifest_key, permission->second, given);
      return {};
    } else if (const auto named = m.sets.find(identifier); named != m.sets.end()) {
      set = &named->second;
    } else {
      return fail("unknown permission ", manifest_key, identifier);
    }

    for (const std::string& member : set->permissions) {
      std::string_view member_manifest = manifest_key;
      std::string_view member_identifier = member;
      // Splitting at the last colon maps "core:window:allow-maximize" to manifest "core:window"
      // and identifier "allow-maximize"; a member without a colon stays in the current manifest.
      if (const std::size_t colon = member.rfind(':'); colon != std::string::npos) {
        member_manifest = std::string_view(member).substr(0, colon);
        member_identifier = std::string_view(member).substr(colon + 1);
      }
      // The first member that fails stops the walk and its error is passed up unchanged.
      if (auto reached = name(member_manifest, member_identifier, given, depth + 1); !reached) return reached;
    }
    return {};
  }

 private:
  static std::unexpected<ResolutionError> fail(std::string_view what, std::string_view manifest_key,
                                               std::string_view identifier) {
    std::string description(what);
    description.append(manifest_key).append(":").append(identifier);
    return std::unexpected(ResolutionError{std::move(description)});
  }

  void grant_permission(std::string_view manifest_key, const acl::Permission& permission,
                        const std::optional<acl::ScopeLists>& given) {
    const std::string_view plugin = acl::plugin_name_of(manifest_key);
    auto scope_values = [&] {
      acl::ScopeLists lists;
      if (permission.scope.allow) lists.allow = *permission.scope.allow;
      if (permission.scope.deny) lists.deny = *permission.scope.deny;
      if (given) {
        lists.allow.insert(lists.allow.end(), given->allow.begin(), given->allow.end());
        lists.deny.insert(lists.deny.end(), given->deny.begin(), given->deny.end());
      }
      return lists;
    };
    const bool has_scope = given || permission.scope.allow || permission.scope.deny;

    // A permission naming no command only adds plugin-wide scope: its own values and any given
    // with the name are appended to the plugin's entry, which is created empty on first use.
    if (permission.commands.allow.empty() && permission.commands.deny.empty()) {
      acl::ScopeLists& global = table_.plugin_scopes[std::string(plugin)];
      acl::ScopeLists values = scope_values();
      global.allow.insert(global.allow.end(), values.allow.begin(), values.allow.end());
      global.deny.insert(global.deny.end(), values.deny.begin(), values.deny.end());
      return;
    }

    // With scope values and allowed commands {a, b}, one new reference n is made and both grants
    // carry it; without scope values scope_ref stays empty.
    acl::CommandGrant made{grant_.context, grant_.windows, grant_.webviews, std::nullopt};
    if (has_scope) {
      made.scope_ref = next_ref_++;
      table_.scopes_by_ref.emplace(*made.scope_ref, scope_values());
    }
    for (const std::string& command : permission.commands.allow) {
      table_.allowed[acl::make_command_key(plugin, command)].push_back(made);
    }
    for (const std::string& command : permission.commands.deny) {
      table_.denied[acl::make_command_key(plugin, command)].push_back(made);
    }
  }

  const acl::ManifestMap& manifests_;
  const GrantRequest& grant_;
  acl::GrantTable& table_;
  std::uint64_t next_ref_ = 1;
};

}  // namespace

std::expected<void, ResolutionError> resolve_grant(const acl::ManifestMap& manifests, const GrantRequest& grant,
                                                   acl::GrantTable& table) {
  // Resolve into a copy so that a name which does not resolve leaves the caller's table as it was.
  acl::GrantTable resolved = table;
  Resolver resolver(manifests, grant, resolved);
  for (const NamedPermission& named : grant.permissions) {
    if (auto done = resolver.name(named.manifest, named.identifier, named.scope, 0); !done) return done;
  }
  table = std::move(resolved);
  return {};
}

}  // namespace context::grants
