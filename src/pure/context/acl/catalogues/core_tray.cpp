// Tray icons.
#include <array>
#include <string_view>

#include "context/acl/catalogues/catalogue_builder.h"
#include "context/acl/catalogues/catalogues.h"

namespace context::acl::catalogues {
namespace {

using namespace std::string_view_literals;

// The 11 tray commands, in ascending byte order.
constexpr std::array commands{
    "get_by_id"sv, "new"sv, "remove_by_id"sv, "set_icon"sv, "set_icon_as_template"sv, "set_menu"sv,
    "set_show_menu_on_left_click"sv, "set_temp_dir_path"sv, "set_title"sv, "set_tooltip"sv, "set_visible"sv};

// Every tray command is a default member. For example, set_show_menu_on_left_click is covered by
// allow-set-show-menu-on-left-click, which is the command name with its underscores turned to
// hyphens.
constexpr std::array default_members{
    "allow-new"sv, "allow-get-by-id"sv, "allow-remove-by-id"sv, "allow-set-icon"sv, "allow-set-menu"sv,
    "allow-set-tooltip"sv, "allow-set-title"sv, "allow-set-visible"sv, "allow-set-temp-dir-path"sv,
    "allow-set-icon-as-template"sv, "allow-set-show-menu-on-left-click"sv};

}  // namespace

Manifest core_tray_manifest() { return command_pair_manifest(commands, default_members); }

}  // namespace context::acl::catalogues
