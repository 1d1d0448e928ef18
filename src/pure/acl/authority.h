#pragma once
// The access-control authority: decides every plugin call of the page against the grant table and
// hands the command the scope entries its grants bring. Created once at start-up, then shared by
// all calls; one lock guards it.

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "context/acl/records.h"
#include "glob/pattern.h"

namespace shell::acl {

// Where the calling page comes from: the application's own embedded content, or a remote page.
struct CallOrigin {
  enum class Kind : std::uint8_t { local, remote };
  Kind kind = Kind::local;
  std::string url;  // remote only

  static CallOrigin local() { return {}; }
  static CallOrigin remote(std::string url) { return {Kind::remote, std::move(url)}; }
};

// A call name of the form "plugin:" + plugin + "|" + command, split; nullopt for any other name.
struct PluginCallName {
  std::string_view plugin;
  std::string_view command;
};
[[nodiscard]] std::optional<PluginCallName> split_plugin_call(std::string_view call_name);

// The grants of one key that matched a call, in list order. They point into the authority's table
// and stay valid as long as the authority.
using MatchedGrants = std::vector<const context::acl::CommandGrant*>;

// Scope entries as JSON, one per scope value, in order. They point into the authority's store of
// converted values and stay valid as long as the authority.
struct ScopeEntries {
  std::vector<const nlohmann::json*> allow;
  std::vector<const nlohmann::json*> deny;
};

class Authority {
 public:
  // Takes both tables over and compiles every grant's label (and remote URL) patterns once; a
  // pattern that does not parse fails the whole creation.
  [[nodiscard]] static std::expected<std::shared_ptr<Authority>, glob::ParseError> create(
      context::acl::ManifestMap manifests, context::acl::GrantTable table);

  // The grants of `call_name` that match the caller, or the refusal text
  // "Command " + call_name + " not allowed by ACL". A denial always wins.
  [[nodiscard]] std::expected<MatchedGrants, std::string> check_call(std::string_view call_name,
                                                                     std::string_view window_label,
                                                                     std::string_view webview_label,
                                                                     const CallOrigin& origin) const;

  // The gate on the shell's call path: a "plugin:" call is decided by check_call; any other name
  // passes with no grants while app commands are not gated (for the app's own pages only), and is
  // decided like a key when they are.
  [[nodiscard]] std::expected<MatchedGrants, std::string> gate(std::string_view call_name,
                                                               std::string_view window_label,
                                                               std::string_view webview_label,
                                                               const CallOrigin& origin) const;

  // The joined allow and deny entries of the kept grants' scope references, in grant order, not
  // deduplicated; "missing command scope for key N" when a reference has no entry.
  [[nodiscard]] std::expected<ScopeEntries, std::string> command_scope(const MatchedGrants& grants) const;

  // The plugin's global scope entries; both lists empty when the plugin has none.
  [[nodiscard]] ScopeEntries plugin_scope(std::string_view plugin) const;

  // Whether calls without the "plugin:" prefix pass the check too.
  [[nodiscard]] bool app_commands_gated() const { return table_.app_commands_gated; }

  [[nodiscard]] const context::acl::ManifestMap& manifests() const { return manifests_; }
  [[nodiscard]] const context::acl::GrantTable& table() const { return table_; }

 private:
  struct CompiledGrant {
    const context::acl::CommandGrant* grant;
    std::vector<glob::Pattern> windows;
    std::vector<glob::Pattern> webviews;
    std::optional<glob::Pattern> url;  // remote grants only
  };
  struct JsonLists {
    std::vector<nlohmann::json> allow;
    std::vector<nlohmann::json> deny;
  };

  Authority(context::acl::ManifestMap manifests, context::acl::GrantTable table);
  static JsonLists to_json(const context::acl::ScopeLists& lists);

  context::acl::ManifestMap manifests_;
  context::acl::GrantTable table_;
  std::unordered_map<std::string_view, std::vector<CompiledGrant>> allowed_;  // keys view into table_
  std::unordered_set<std::string_view> denied_;

  mutable std::mutex lock_;
  mutable std::map<std::uint64_t, JsonLists> command_scopes_;           // filled on first use
  mutable std::map<std::string, JsonLists, std::less<>> plugin_scopes_;  // filled on first use
};

}  // namespace shell::acl
