// Images.
#include <array>
#include <string_view>

#include "context/acl/catalogues/catalogue_builder.h"
#include "context/acl/catalogues/catalogues.h"

namespace context::acl::catalogues {
namespace {

using namespace std::string_view_literals;

// The five image command names, in ascending byte order. Each default member below is "allow-"
// plus one of these names with underscores turned to hyphens.
constexpr std::array commands{
    "from_bytes"sv, "from_path"sv, "new"sv, "rgba"sv, "size"sv};

// All five commands are default members, in a different order.
constexpr std::array default_members{
    "allow-new"sv, "allow-from-bytes"sv, "allow-from-path"sv, "allow-rgba"sv, "allow-size"sv};

}  // namespace

Manifest core_image_manifest() { return command_pair_manifest(commands, default_members); }

}  // namespace context::acl::catalogues
