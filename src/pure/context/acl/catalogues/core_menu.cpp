// Menus and menu items.
#include <array>
#include <string_view>

#include "context/acl/catalogues/catalogue_builder.h"
#include "context/acl/catalogues/catalogues.h"

namespace context::acl::catalogues {
namespace {

using namespace std::string_view_literals;

// The 22 menu commands, in ascending byte order. For example, "set_as_window_menu" comes before
// "set_as_windows_menu_for_nsapp" because '_' sorts below 's'.
constexpr std::array commands{
    "append"sv, "create_default"sv, "get"sv, "insert"sv, "is_checked"sv, "is_enabled"sv, "items"sv, "new"sv,
    "popup"sv, "prepend"sv, "remove"sv, "remove_at"sv, "set_accelerator"sv, "set_as_app_menu"sv,
    "set_as_help_menu_for_nsapp"sv, "set_as_window_menu"sv, "set_as_windows_menu_for_nsapp"sv,
    "set_checked"sv, "set_enabled"sv, "set_icon"sv, "set_text"sv, "text"sv};

// All 22 commands are default members. Each is "allow-" plus a command name with hyphens for
// underscores, so set_as_app_menu appears as allow-set-as-app-menu. The order here follows no
// sort.
constexpr std::array default_members{
    "allow-new"sv, "allow-append"sv, "allow-prepend"sv, "allow-insert"sv, "allow-remove"sv,
    "allow-remove-at"sv, "allow-items"sv, "allow-get"sv, "allow-popup"sv, "allow-create-default"sv,
    "allow-set-as-app-menu"sv, "allow-set-as-window-menu"sv, "allow-text"sv, "allow-set-text"sv,
    "allow-is-enabled"sv, "allow-set-enabled"sv, "allow-set-accelerator"sv,
    "allow-set-as-windows-menu-for-nsapp"sv, "allow-set-as-help-menu-for-nsapp"sv, "allow-is-checked"sv,
    "allow-set-checked"sv, "allow-set-icon"sv};

}  // namespace

Manifest core_menu_manifest() { return command_pair_manifest(commands, default_members); }

}  // namespace context::acl::catalogues
