// Closing a host-side resource that the page holds by resource id.
#include <array>
#include <string_view>

#include "context/acl/catalogues/catalogue_builder.h"
#include "context/acl/catalogues/catalogues.h"

namespace context::acl::catalogues {
namespace {

using namespace std::string_view_literals;

constexpr std::array commands{
    "close"sv};

constexpr std::array default_members{
    "allow-close"sv};

}  // namespace

Manifest core_resources_manifest() { return command_pair_manifest(commands, default_members); }

}  // namespace context::acl::catalogues
