// Links of the application's own URL scheme.
#include <array>
#include <string_view>

#include "context/acl/catalogues/catalogue_builder.h"
#include "context/acl/catalogues/catalogues.h"

namespace context::acl::catalogues {
namespace {

using namespace std::string_view_literals;

// Four scheme commands. register, unregister and is_registered are not default members.
constexpr std::array commands{
    "get_current"sv, "is_registered"sv, "register"sv, "unregister"sv};

// The default set grants only get_current.
constexpr std::array default_members{
    "allow-get-current"sv};

}  // namespace

Manifest deep_link_manifest() { return command_pair_manifest(commands, default_members); }

}  // namespace context::acl::catalogues
