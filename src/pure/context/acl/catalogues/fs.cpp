// The file-system plugin: command pairs, read and write bundles, and for each of the 25 directory
// keys three path-scope permissions and six sets pairing a bundle with one of them.
#include <array>
#include <string>
#include <string_view>

#include "context/acl/catalogues/catalogue_builder.h"
#include "context/acl/catalogues/catalogues.h"
#include "context/directories/base_directory_keys.h"

namespace context::acl::catalogues {
namespace {

using namespace std::string_view_literals;

// The 25 file-system commands. add_command_pairs turns each one into permissions whose hyphenated
// identifiers, such as allow-read-text-file-lines, the two overrides in fs_manifest look up.
constexpr std::array commands{
    "copy_file"sv, "create"sv, "exists"sv, "fstat"sv, "ftruncate"sv, "lstat"sv, "mkdir"sv, "open"sv, "read"sv,
    "read_dir"sv, "read_file"sv, "read_text_file"sv, "read_text_file_lines"sv, "read_text_file_lines_next"sv,
    "remove"sv, "rename"sv, "seek"sv, "size"sv, "stat"sv, "truncate"sv, "unwatch"sv, "watch"sv, "write"sv,
    "write_file"sv, "write_text_file"sv};

// Two allowing permissions are wider than their command, because the plugin's page script follows
// them with further calls: the line reader fetches each line, the stream writer opens and writes.
constexpr std::array read_text_file_lines_allows{"read_text_file_lines"sv, "read_text_file_lines_next"sv};
constexpr std::array write_file_allows{"write_file"sv, "open"sv, "write"sv};

// A named command permission. identifier becomes the permission's key, allows lists the command
// names it permits, and it is registered with an empty deny list.
struct Bundle {
  std::string_view identifier;
  Names allows;
};

// The last entries of the first and third lists are scope permission identifiers standing where
// command names stand; they are kept as catalogued.
constexpr std::array create_app_specific_dirs{"mkdir"sv, "scope-app-index"sv};
// read_files plus read_dir, watch and unwatch. It has no size entry; size appears only in
// read_meta.
constexpr std::array read_all{
    "read_dir"sv, "read_file"sv, "read"sv, "open"sv, "read_text_file"sv, "read_text_file_lines"sv,
    "read_text_file_lines_next"sv, "seek"sv, "stat"sv, "lstat"sv, "fstat"sv, "exists"sv, "watch"sv, "unwatch"sv};
constexpr std::array read_app_specific_dirs_recursive{
    "read_dir"sv, "read_file"sv, "read_text_file"sv, "read_text_file_lines"sv, "read_text_file_lines_next"sv,
    "exists"sv, "scope-app-recursive"sv};
// The directory-listing bundle: read_dir and the four metadata commands, which is read_meta
// without size.
constexpr std::array read_dirs{"read_dir"sv, "stat"sv, "lstat"sv, "fstat"sv, "exists"sv};
constexpr std::array read_files{
    "read_file"sv, "read"sv, "open"sv, "read_text_file"sv, "read_text_file_lines"sv,
    "read_text_file_lines_next"sv, "seek"sv, "stat"sv, "lstat"sv, "fstat"sv, "exists"sv};
constexpr std::array read_meta{"read_dir"sv, "stat"sv, "lstat"sv, "fstat"sv, "exists"sv, "size"sv};
// write_files plus mkdir.
constexpr std::array write_all{
    "mkdir"sv, "create"sv, "copy_file"sv, "remove"sv, "rename"sv, "truncate"sv, "ftruncate"sv, "write"sv,
    "write_file"sv, "write_text_file"sv};
constexpr std::array write_files{
    "create"sv, "copy_file"sv, "remove"sv, "rename"sv, "truncate"sv, "ftruncate"sv, "write"sv, "write_file"sv,
    "write_text_file"sv};

// The eight bundles by identifier. The directory sets name read-meta, read-all and write-all, and
// the default set names create-app-specific-dirs and read-app-specific-dirs-recursive. A rename
// here must be matched in those places.
constexpr std::array<Bundle, 8> bundles{{
    {"create-app-specific-dirs", create_app_specific_dirs},
    {"read-all", read_all},
    {"read-app-specific-dirs-recursive", read_app_specific_dirs_recursive},
    {"read-dirs", read_dirs},
    {"read-files", read_files},
    {"read-meta", read_meta},
    {"write-all", write_all},
    {"write-files", write_files},
}};

// These are registered with no commands and no scope entries. The two deny-webview-data entries
// give the deny-default set existing identifiers to name as members.
constexpr std::array empty_permissions{"scope"sv, "deny-webview-data-linux"sv, "deny-webview-data-windows"sv};

// The key "app" stands for the five application directories, always in this order.
constexpr std::string_view app_group_key = "app";
// Each variable comes from base_directory_key at compile time. Because all five are listed,
// scope-app gets ten path entries, two per variable.
constexpr std::array app_group{base_directory_key(BaseDirectory::app_config).variable,
                               base_directory_key(BaseDirectory::app_data).variable,
                               base_directory_key(BaseDirectory::app_local_data).variable,
                               base_directory_key(BaseDirectory::app_cache).variable,
                               base_directory_key(BaseDirectory::app_log).variable};

// scope-DIR covers the directory and its entries, -index the directory alone, -recursive everything
// below it.
struct ScopeForm {
  // Appended to "scope-" plus the key to form the permission identifier.
  std::string_view suffix;
  std::string_view below;  // pattern appended to the variable, none for the directory alone
};
constexpr std::array<ScopeForm, 3> scope_forms{{{"", "/*"}, {"-index", ""}, {"-recursive", "/**"}}};

// One allow- set per key and form. suffix completes the set identifier, bundle names the command
// bundle, and scope_suffix picks which of the three scope forms is paired with it.
struct DirectorySetForm {
  std::string_view suffix;
  std::string_view bundle;
  std::string_view scope_suffix;
};
// Example: key app with form -read-recursive gives set allow-app-read-recursive, with members
// read-all and scope-app-recursive. Plain -meta pairs with the directory-alone scope, while plain
// -read and -write pair with the directory and its entries.
constexpr std::array<DirectorySetForm, 6> directory_set_forms{{
    {"-meta", "read-meta", "-index"},
    {"-meta-recursive", "read-meta", "-recursive"},
    {"-read", "read-all", ""},
    {"-read-recursive", "read-all", "-recursive"},
    {"-write", "write-all", ""},
    {"-write-recursive", "write-all", "-recursive"},
}};

// deny-default is a set added last in fs_manifest. The other two members are bundles.
constexpr std::array default_members{
    "create-app-specific-dirs"sv, "read-app-specific-dirs-recursive"sv, "deny-default"sv};
constexpr std::array deny_default_members{"deny-webview-data-linux"sv, "deny-webview-data-windows"sv};

// Concatenates up to three pieces into one string. It reserves the exact total first, so it
// allocates once.
std::string joined(std::string_view a, std::string_view b, std::string_view c = {}) {
  std::string text;
  text.reserve(a.size() + b.size() + c.size());
  text.append(a).append(b).append(c);
  return text;
}

// Builds a scope entry {"path": pattern}, which to_json_value turns into the matching JSON object.
ScopeValue path_entry(std::string pattern) {
  return ScopeValue::map({{"path", ScopeValue::text(std::move(pattern))}});
}

// Adds the three scope-KEY permissions and the six allow-KEY sets for one key. variables holds one
// entry for a base directory and five for the app group.
void add_directory_key(Manifest& manifest, std::string_view key, Names variables) {
  for (const auto& form : scope_forms) {
    Permission permission = command_permission(joined("scope-", key, form.suffix), {}, {});
    // Engages the scope's allow list. The permission lists no commands and carries only these path
    // entries.
    auto& allow = permission.scope.allow.emplace();
    for (const auto variable : variables) {
      allow.push_back(path_entry(std::string(variable)));
      if (!form.below.empty()) allow.push_back(path_entry(joined(variable, form.below)));
    }
    add_permission(manifest, std::move(permission));
  }
  for (const auto& form : directory_set_forms) {
    auto identifier = joined("allow-", key, form.suffix);
    const std::array members{std::string(form.bundle), joined("scope-", key, form.scope_suffix)};
    // Members are the bundle and then the scope, and the description is left empty.
    // insert_or_assign keeps only the last set written under an identifier.
    manifest.sets.insert_or_assign(identifier, PermissionSet{identifier, {}, {members.begin(), members.end()}});
  }
}

}  // namespace

Manifest fs_manifest() {
  Manifest manifest;
  // The default set names its members before they exist; all three are added further down.
  manifest.default_set = permission_set(std::string(default_set_identifier), default_members);

  add_command_pairs(manifest, commands);
  // These .at calls need add_command_pairs to have run first, because a missing identifier throws
  // std::out_of_range. Each call replaces the single-command allow list with the wider list
  // declared above.
  manifest.permissions.at("allow-read-text-file-lines").commands.allow = to_strings(read_text_file_lines_allows);
  manifest.permissions.at("allow-write-file").commands.allow = to_strings(write_file_allows);
  // Bundles are added with an empty deny list.
  for (const auto& bundle : bundles) {
    add_permission(manifest, command_permission(std::string(bundle.identifier), bundle.allows, {}));
  }
  for (const auto identifier : empty_permissions) {
    add_permission(manifest, command_permission(std::string(identifier), {}, {}));
  }

  // Adds the app group first, then one entry per base directory key. Each key's variable is passed
  // as a one-element list.
  add_directory_key(manifest, app_group_key, app_group);
  for (const auto& directory : base_directory_keys) add_directory_key(manifest, directory.key, {&directory.variable, 1});

  // Added after the directory keys, under the identifier that default_members names.
  manifest.sets.insert_or_assign("deny-default", permission_set("deny-default", deny_default_members));
  return manifest;
}

}  // namespace context::acl::catalogues
