// Web views.
#include <array>
#include <string_view>

#include "context/acl/catalogues/catalogue_builder.h"
#include "context/acl/catalogues/catalogues.h"

namespace context::acl::catalogues {
namespace {

using namespace std::string_view_literals;

// The 18 web view commands. Creating, closing, moving, resizing, reparenting, printing and
// clearing browsing data are all catalogued here but are not default members.
constexpr std::array commands{
    "clear_all_browsing_data"sv, "create_webview"sv, "create_webview_window"sv, "get_all_webviews"sv,
    "internal_toggle_devtools"sv, "print"sv, "reparent"sv, "set_webview_auto_resize"sv,
    "set_webview_background_color"sv, "set_webview_focus"sv, "set_webview_position"sv, "set_webview_size"sv,
    "set_webview_zoom"sv, "webview_close"sv, "webview_hide"sv, "webview_position"sv, "webview_show"sv,
    "webview_size"sv};

// There are only four defaults: the web view list, position and size queries, and the developer
// tools toggle. The other 14 commands stay outside the default set.
constexpr std::array default_members{
    "allow-get-all-webviews"sv, "allow-webview-position"sv, "allow-webview-size"sv,
    "allow-internal-toggle-devtools"sv};

}  // namespace

Manifest core_webview_manifest() { return command_pair_manifest(commands, default_members); }

}  // namespace context::acl::catalogues
