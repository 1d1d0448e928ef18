/*
 * Decides page calls against the grant table. create takes both tables into the new object, then
 * compiles each allowed grant's window, webview and remote-URL glob patterns into CompiledGrant
 * lists keyed by command. Denied grants are only checked for parsing, and their keys are recorded.
 * On the call path, gate passes unprefixed app commands or hands the call to check_call, which
 * returns the matching grants. command_scope and plugin_scope turn scope lists into JSON on first
 * use and cache it. One mutex guards these caches, and the returned pointers point into table_ and
 * the caches.
 */
#include "acl/authority.h"

#include <algorithm>
#include <utility>

#include "acl/texts.h"

namespace shell::acl {
namespace {

using context::acl::CommandGrant;
using context::acl::GrantContext;
using context::acl::ScopeLists;

// Stops at the first text that does not parse and returns that parse error; on success the
// patterns keep the order of the texts.
std::expected<std::vector<glob::Pattern>, glob::ParseError> compile(const std::vector<std::string>& texts) {
  std::vector<glob::Pattern> patterns;
  patterns.reserve(texts.size());
  for (const std::string& text : texts) {
    auto pattern = glob::Pattern::parse(text);
    if (!pattern) return std::unexpected(std::move(pattern.error()));
    patterns.push_back(std::move(*pattern));
  }
  return patterns;
}

// An empty pattern list never matches, so a grant with no webview patterns can match only through
// its window labels.
bool any_matches(const std::vector<glob::Pattern>& patterns, std::string_view label) {
  return std::ranges::any_of(patterns, [label](const glob::Pattern& p) { return p.matches(label); });
}

// Pushes addresses, not copies, so `values` must outlive `out`; the callers pass vectors held in
// the authority's caches.
void append(std::vector<const nlohmann::json*>& out, const std::vector<nlohmann::json>& values) {
  for (const nlohmann::json& value : values) out.push_back(&value);
}

}  // namespace

// The returned views point into `call_name`. For example, prefix + "fs|read" gives plugin "fs" and
// command "read", and prefix + "fs" gives plugin "fs" with an empty command.
std::optional<PluginCallName> split_plugin_call(std::string_view call_name) {
  constexpr std::string_view prefix = context::acl::command_key_prefix;
  if (!call_name.starts_with(prefix)) return std::nullopt;
  call_name.remove_prefix(prefix.size());
  const std::size_t bar = call_name.find('|');
  if (bar == std::string_view::npos) return PluginCallName{call_name, {}};
  return PluginCallName{call_name.substr(0, bar), call_name.substr(bar + 1)};
}

Authority::Authority(context::acl::ManifestMap manifests, context::acl::GrantTable table)
    : manifests_(std::move(manifests)), table_(std::move(table)) {}

std::expected<std::shared_ptr<Authority>, glob::ParseError> Authority::create(context::acl::ManifestMap manifests,
                                                                              context::acl::GrantTable table) {
  // The constructor is private, so std::make_shared cannot reach it. The tables are moved in
  // before compiling, so grant pointers and key views refer to the authority's own table_, not to
  // the moved-from arguments.
  std::shared_ptr<Authority> authority(new Authority(std::move(manifests), std::move(table)));
  auto compile_grant = [](const CommandGrant& grant) -> std::expected<CompiledGrant, glob::ParseError> {
    CompiledGrant compiled{&grant, {}, {}, std::nullopt};
    auto windows = compile(grant.windows);
    if (!windows) return std::unexpected(std::move(windows.error()));
    auto webviews = compile(grant.webviews);
    if (!webviews) return std::unexpected(std::move(webviews.error()));
    // Only remote grants carry a URL pattern; a local grant keeps `url` empty, and check_call
    // never consults it.
    if (grant.context.kind == GrantContext::Kind::remote) {
      auto url = glob::Pattern::parse(grant.context.url_pattern);
      if (!url) return std::unexpected(std::move(url.error()));
      compiled.url = std::move(*url);
    }
    compiled.windows = std::move(*windows);
    compiled.webviews = std::move(*webviews);
    return compiled;
  };

  authority->allowed_.reserve(authority->table_.allowed.size());
  for (const auto& [key, grants] : authority->table_.allowed) {
    std::vector<CompiledGrant> compiled;
    compiled.reserve(grants.size());
    for (const CommandGrant& grant : grants) {
      auto one = compile_grant(grant);
      // One bad pattern anywhere fails the whole creation, and the partly filled authority is
      // released with the shared_ptr.
      if (!one) return std::unexpected(std::move(one.error()));
      compiled.push_back(std::move(*one));
    }
    authority->allowed_.emplace(key, std::move(compiled));
  }
  // A denial refuses whatever the caller's labels are, so its patterns only need to parse.
  for (const auto& [key, grants] : authority->table_.denied) {
    for (const CommandGrant& grant : grants) {
      if (auto one = compile_grant(grant); !one) return std::unexpected(std::move(one.error()));
    }
    // A denied key is kept even when it also has allowed grants; check_call looks at denied_
    // first.
    authority->denied_.insert(key);
  }
  return authority;
}

std::expected<MatchedGrants, std::string> Authority::check_call(std::string_view call_name,
                                                                std::string_view window_label,
                                                                std::string_view webview_label,
                                                                const CallOrigin& origin) const {
  // gate calls this function without holding the lock. Taking lock_ there as well would deadlock,
  // because std::mutex is not recursive.
  std::lock_guard hold(lock_);
  if (denied_.contains(call_name)) return std::unexpected(not_allowed_by_acl(call_name));
  const auto found = allowed_.find(call_name);
  if (found == allowed_.end()) return std::unexpected(not_allowed_by_acl(call_name));

  MatchedGrants kept;
  for (const CompiledGrant& compiled : found->second) {
    const GrantContext& context = compiled.grant->context;
    // A local call matches only local grants. A remote call needs a remote grant whose URL pattern
    // matches the page URL.
    const bool origin_matches =
        origin.kind == CallOrigin::Kind::local
            ? context.kind == GrantContext::Kind::local
            : context.kind == GrantContext::Kind::remote && compiled.url && compiled.url->matches(origin.url);
    if (!origin_matches) continue;
    // A webview label match or a window label match is enough. For example, windows ["main"] with
    // no webview patterns keeps the grant for any call from window "main".
    if (any_matches(compiled.webviews, webview_label) || any_matches(compiled.windows, window_label)) {
      kept.push_back(compiled.grant);
    }
  }
  // Matching grants are kept in list order. A key with grants but none matching the caller gets
  // the same refusal as an unknown key.
  if (kept.empty()) return std::unexpected(not_allowed_by_acl(call_name));
  return kept;
}

std::expected<MatchedGrants, std::string> Authority::gate(std::string_view call_name, std::string_view window_label,
                                                          std::string_view webview_label,
                                                          const CallOrigin& origin) const {
  // With app commands gated, an unprefixed name is looked up in the table like any key.
  if (!call_name.starts_with(context::acl::command_key_prefix) && !table_.app_commands_gated) {
    // The application's own commands were never meant for pages other than its own content.
    if (origin.kind != CallOrigin::Kind::local) return std::unexpected(not_allowed_by_acl(call_name));
    // An empty grant list here means "allowed with no scopes", not refusal.
    return MatchedGrants{};
  }
  return check_call(call_name, window_label, webview_label, origin);
}

std::expected<ScopeEntries, std::string> Authority::command_scope(const MatchedGrants& grants) const {
  std::lock_guard hold(lock_);
  ScopeEntries entries;
  for (const CommandGrant* grant : grants) {
    // Grants without a scope reference add no entries.
    if (!grant->scope_ref) continue;
    const std::uint64_t ref = *grant->scope_ref;
    auto cached = command_scopes_.find(ref);
    if (cached == command_scopes_.end()) {
      const auto stored = table_.scopes_by_ref.find(ref);
      // One unknown reference fails the whole call, even when other grants resolved.
      if (stored == table_.scopes_by_ref.end()) return std::unexpected(missing_command_scope(ref));
      // Each reference is converted once and cached by number. Grants that share a reference get
      // the same cached JSON, appended once per grant.
      cached = command_scopes_.emplace(ref, to_json(stored->second)).first;
    }
    append(entries.allow, cached->second.allow);
    append(entries.deny, cached->second.deny);
  }
  return entries;
}

ScopeEntries Authority::plugin_scope(std::string_view plugin) const {
  std::lock_guard hold(lock_);
  auto cached = plugin_scopes_.find(plugin);
  if (cached == plugin_scopes_.end()) {
    const auto stored = table_.plugin_scopes.find(plugin);
    // An unknown plugin is not cached, so each later call searches the table again and again
    // returns empty lists.
    if (stored == table_.plugin_scopes.end()) return {};
    // The cache key is a std::string copy of the table's key; the transparent std::less<> lets
    // `find` take the string_view.
    cached = plugin_scopes_.emplace(stored->first, to_json(stored->second)).first;
  }
  ScopeEntries entries;
  append(entries.allow, cached->second.allow);
  append(entries.deny, cached->second.deny);
  return entries;
}

// Converts each value in order, so entry i of each output list comes from value i.
Authority::JsonLists Authority::to_json(const ScopeLists& lists) {
  JsonLists out;
  out.allow.reserve(lists.allow.size());
  out.deny.reserve(lists.deny.size());
  for (const auto& value : lists.allow) out.allow.push_back(context::acl::to_json_value(value));
  for (const auto& value : lists.deny) out.deny.push_back(context::acl::to_json_value(value));
  return out;
}

}  // namespace shell::acl
