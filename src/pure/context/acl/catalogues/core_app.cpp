// Application information, visibility, theme, listeners and data stores.
#include <array>
#include <string_view>

#include "context/acl/catalogues/catalogue_builder.h"
#include "context/acl/catalogues/catalogues.h"

namespace context::acl::catalogues {
namespace {

using namespace std::string_view_literals;

// Fourteen commands in ascending order, so the permission map fills in order; set_app_theme, for
// example, yields allow-set-app-theme and deny-set-app-theme.
constexpr std::array commands{
    "app_hide"sv, "app_show"sv, "bundle_type"sv, "default_window_icon"sv, "fetch_data_store_identifiers"sv,
    "identifier"sv, "name"sv, "register_listener"sv, "remove_data_store"sv, "remove_listener"sv,
    "set_app_theme"sv, "set_dock_visibility"sv, "shell_version"sv, "version"sv};

// Seven allow- permissions form the default set; the others, such as allow-app-hide, and every
// deny- permission need explicit grants.
constexpr std::array default_members{
    "allow-version"sv, "allow-name"sv, "allow-shell-version"sv, "allow-identifier"sv, "allow-bundle-type"sv,
    "allow-register-listener"sv, "allow-remove-listener"sv};

}  // namespace

Manifest core_app_manifest() { return command_pair_manifest(commands, default_members); }

}  // namespace context::acl::catalogues
