// The shell's core as a whole: no permissions of its own, a default set gathering the default sets
// of the core modules.
#include <array>
#include <string_view>

#include "context/acl/catalogues/catalogue_builder.h"
#include "context/acl/catalogues/catalogues.h"

namespace context::acl::catalogues {
namespace {

using namespace std::string_view_literals;

constexpr std::array default_members{
    "core:path:default"sv, "core:event:default"sv, "core:window:default"sv,
    "core:webview:default"sv, "core:app:default"sv, "core:image:default"sv,
    "core:resources:default"sv, "core:menu:default"sv, "core:tray:default"sv};

}  // namespace

Manifest core_manifest() { return command_pair_manifest({}, default_members); }

}  // namespace context::acl::catalogues
