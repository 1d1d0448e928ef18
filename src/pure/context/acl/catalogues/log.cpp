// Log records handed from the page to the host.
#include <array>
#include <string_view>

#include "context/acl/catalogues/catalogue_builder.h"
#include "context/acl/catalogues/catalogues.h"

namespace context::acl::catalogues {
namespace {

using namespace std::string_view_literals;

constexpr std::array commands{
    "log"sv};

constexpr std::array default_members{
    "allow-log"sv};

}  // namespace

Manifest log_manifest() { return command_pair_manifest(commands, default_members); }

}  // namespace context::acl::catalogues
