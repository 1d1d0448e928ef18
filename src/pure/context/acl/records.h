#pragma once
// Records of the access-control data: the permission catalogues (manifest map) and the grants the
// application resolves from them. Built once at start-up, never changed afterwards.
//
// Every ordered map is keyed by std::string: its ordering is char_traits<char>::lt, which compares
// as unsigned char, i.e. ascending byte order. std::less<> lets lookups take a string_view.

#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace context::acl {

// One scope entry of a plugin, in one of six kinds; the alternatives of `Value` stand in the order
// of `Kind`, so `kind()` is the variant's index.
struct ScopeValue {
  enum class Kind : std::uint8_t { null, boolean, number, text, list, map };

  using Null = std::monostate;
  using Number = std::variant<std::int64_t, double>;
  using List = std::vector<ScopeValue>;
  using Map = std::map<std::string, ScopeValue, std::less<>>;
  using Value = std::variant<Null, bool, Number, std::string, List, Map>;

  Value value;

  // Named factories: a constructor set over bool, integers and strings would let a string
  // literal quietly become a bool.
  static ScopeValue null() { return {}; }
  static ScopeValue boolean(bool b) { return {Value{std::in_place_index<1>, b}}; }
  static ScopeValue integer(std::int64_t n) { return {Value{std::in_place_index<2>, Number{n}}}; }
  static ScopeValue floating(double d) { return {Value{std::in_place_index<2>, Number{d}}}; }
  static ScopeValue text(std::string s) { return {Value{std::in_place_index<3>, std::move(s)}}; }
  static ScopeValue list(List items) { return {Value{std::in_place_index<4>, std::move(items)}}; }
  static ScopeValue map(Map entries) { return {Value{std::in_place_index<5>, std::move(entries)}}; }

  [[nodiscard]] Kind kind() const { return static_cast<Kind>(value.index()); }

  friend bool operator==(const ScopeValue&, const ScopeValue&) = default;
};

using ScopeValueList = std::vector<ScopeValue>;

// The JSON form a plugin reads its scope entries from: the kinds convert one to one, the map kind
// becomes an object (keys keep their byte order).
[[nodiscard]] nlohmann::json to_json_value(const ScopeValue& value);

struct CommandLists {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
  friend bool operator==(const CommandLists&, const CommandLists&) = default;
};

struct PermissionScope {
  std::optional<ScopeValueList> allow;
  std::optional<ScopeValueList> deny;
  friend bool operator==(const PermissionScope&, const PermissionScope&) = default;
};

// One entry of a catalogue. Command names are plain text: nothing checks them against the commands
// the plugin really has.
struct Permission {
  std::string identifier;
  std::optional<std::string> description;
  CommandLists commands;
  PermissionScope scope;
  std::optional<std::vector<std::string>> platforms;  // absent: every platform
  std::optional<std::uint64_t> version;               // positive when present
  friend bool operator==(const Permission&, const Permission&) = default;
};

// A named group of permissions. Members are identifiers of the same manifest (permissions or sets),
// except in the `core` default set, whose members are "<manifest key>:default".
struct PermissionSet {
  std::string identifier;
  std::string description;
  std::vector<std::string> permissions;
  friend bool operator==(const PermissionSet&, const PermissionSet&) = default;
};

// The catalogue of one shell module or plugin.
struct Manifest {
  std::optional<PermissionSet> default_set;  // identifier "default" when present
  std::map<std::string, Permission, std::less<>> permissions;
  std::map<std::string, PermissionSet, std::less<>> sets;  // sets other than the default set
  std::optional<nlohmann::json> scope_schema;
  friend bool operator==(const Manifest&, const Manifest&) = default;
};

inline constexpr std::string_view default_set_identifier = "default";

// Keyed by plugin name, or "core:" + module name for a core module, or "core" for the core as a whole.
using ManifestMap = std::map<std::string, Manifest, std::less<>>;

// "plugin:" + plugin name + "|" + command name; compared with a call's name byte for byte.
using CommandKey = std::string;

inline constexpr std::string_view command_key_prefix = "plugin:";
inline constexpr std::string_view core_module_prefix = "core:";

// The plugin name under which the commands of a manifest are called: a core module's key without
// its "core:" prefix, a plugin's key as it is.
[[nodiscard]] constexpr std::string_view plugin_name_of(std::string_view manifest_key) {
  if (manifest_key.starts_with(core_module_prefix)) manifest_key.remove_prefix(core_module_prefix.size());
  return manifest_key;
}

[[nodiscard]] inline CommandKey make_command_key(std::string_view plugin, std::string_view command) {
  CommandKey key;
  key.reserve(command_key_prefix.size() + plugin.size() + 1 + command.size());
  key.append(command_key_prefix).append(plugin).append(1, '|').append(command);
  return key;
}

// Where a calling page must come from: the application's own embedded content, or a remote page
// whose URL matches the pattern.
struct GrantContext {
  enum class Kind : std::uint8_t { local, remote };
  Kind kind = Kind::local;
  std::string url_pattern;  // remote only

  static GrantContext local() { return {}; }
  static GrantContext remote(std::string pattern) { return {Kind::remote, std::move(pattern)}; }
  friend bool operator==(const GrantContext&, const GrantContext&) = default;
};

// One grant of one command. Window and web view patterns are glob pattern texts, labels matched as
// a whole; the authority compiles each grant's patterns once.
struct CommandGrant {
  GrantContext context;
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  std::optional<std::uint64_t> scope_ref;  // key of GrantTable::scopes_by_ref
  friend bool operator==(const CommandGrant&, const CommandGrant&) = default;
};

struct ScopeLists {
  ScopeValueList allow;
  ScopeValueList deny;
  friend bool operator==(const ScopeLists&, const ScopeLists&) = default;
};

using GrantList = std::vector<CommandGrant>;  // never empty inside a table, in grant order

struct GrantTable {
  std::map<CommandKey, GrantList, std::less<>> allowed;
  std::map<CommandKey, GrantList, std::less<>> denied;
  std::map<std::uint64_t, ScopeLists> scopes_by_ref;
  std::map<std::string, ScopeLists, std::less<>> plugin_scopes;
  bool app_commands_gated = false;
  friend bool operator==(const GrantTable&, const GrantTable&) = default;
};

}  // namespace context::acl
