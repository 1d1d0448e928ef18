// Events between page and host.
#include <array>
#include <string_view>

#include "context/acl/catalogues/catalogue_builder.h"
#include "context/acl/catalogues/catalogues.h"

namespace context::acl::catalogues {
namespace {

using namespace std::string_view_literals;

// Four commands in ascending order; emit_to yields allow-emit-to and deny-emit-to.
constexpr std::array commands{
    "emit"sv, "emit_to"sv, "listen"sv, "unlisten"sv};

// The default set allows all four commands, leaving out only the deny- permissions.
constexpr std::array default_members{
    "allow-listen"sv, "allow-unlisten"sv, "allow-emit"sv, "allow-emit-to"sv};

}  // namespace

Manifest core_event_manifest() { return command_pair_manifest(commands, default_members); }

}  // namespace context::acl::catalogues
