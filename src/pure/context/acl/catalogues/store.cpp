// Key-value stores kept in files.
#include <array>
#include <string_view>

#include "context/acl/catalogues/catalogue_builder.h"
#include "context/acl/catalogues/catalogues.h"

namespace context::acl::catalogues {
namespace {

using namespace std::string_view_literals;

// The 14 store commands, in ascending byte order.
constexpr std::array commands{
    "clear"sv, "delete"sv, "entries"sv, "get"sv, "get_store"sv, "has"sv, "keys"sv, "length"sv, "load"sv,
    "reload"sv, "reset"sv, "save"sv, "set"sv, "values"sv};

// Each of the 14 commands has its allow- permission in the default set, so the store default
// covers loading, reading, changing, reloading and saving.
constexpr std::array default_members{
    "allow-load"sv, "allow-get-store"sv, "allow-set"sv, "allow-get"sv, "allow-has"sv, "allow-delete"sv,
    "allow-clear"sv, "allow-reset"sv, "allow-keys"sv, "allow-values"sv, "allow-entries"sv, "allow-length"sv,
    "allow-reload"sv, "allow-save"sv};

}  // namespace

Manifest store_manifest() { return command_pair_manifest(commands, default_members); }

}  // namespace context::acl::catalogues
