// Native dialogs.
#include <array>
#include <string_view>

#include "context/acl/catalogues/catalogue_builder.h"
#include "context/acl/catalogues/catalogues.h"

namespace context::acl::catalogues {
namespace {

using namespace std::string_view_literals;

// The five dialog commands, in ascending byte order.
constexpr std::array commands{
    "ask"sv, "confirm"sv, "message"sv, "open"sv, "save"sv};

// All five are default members, listed in a different order from the commands.
constexpr std::array default_members{
    "allow-ask"sv, "allow-confirm"sv, "allow-message"sv, "allow-save"sv, "allow-open"sv};

}  // namespace

Manifest dialog_manifest() { return command_pair_manifest(commands, default_members); }

}  // namespace context::acl::catalogues
