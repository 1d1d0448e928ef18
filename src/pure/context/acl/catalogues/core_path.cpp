// Path resolution and path text.
#include <array>
#include <string_view>

#include "context/acl/catalogues/catalogue_builder.h"
#include "context/acl/catalogues/catalogues.h"

namespace context::acl::catalogues {
namespace {

using namespace std::string_view_literals;

// The eight path commands, in ascending byte order.
constexpr std::array commands{
    "basename"sv, "dirname"sv, "extname"sv, "is_absolute"sv, "join"sv, "normalize"sv, "resolve"sv,
    "resolve_directory"sv};

// All eight are default members. Each is named "allow-" plus its command with hyphens, so
// resolve_directory appears as allow-resolve-directory.
constexpr std::array default_members{
    "allow-resolve-directory"sv, "allow-resolve"sv, "allow-normalize"sv, "allow-join"sv, "allow-dirname"sv,
    "allow-extname"sv, "allow-basename"sv, "allow-is-absolute"sv};

}  // namespace

Manifest core_path_manifest() { return command_pair_manifest(commands, default_members); }

}  // namespace context::acl::catalogues
