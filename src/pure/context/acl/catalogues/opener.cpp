// Opening URLs and files with the desktop's applications, showing items in the file manager.
#include <array>
#include <string_view>

#include "context/acl/catalogues/catalogue_builder.h"
#include "context/acl/catalogues/catalogues.h"

namespace context::acl::catalogues {
namespace {

using namespace std::string_view_literals;

constexpr std::array commands{"open_path"sv, "open_url"sv, "reveal_item_in_dir"sv};

constexpr std::array default_members{"allow-open-url"sv, "allow-reveal-item-in-dir"sv, "allow-default-urls"sv};

// Names no command: its entries act only as the opener's URL scope.
constexpr std::array default_url_patterns{"mailto:*"sv, "tel:*"sv, "http://*"sv, "https://*"sv};

Permission default_urls() {
  Permission permission = command_permission("allow-default-urls", {}, {});
  auto& allow = permission.scope.allow.emplace();
  for (const auto pattern : default_url_patterns) {
    allow.push_back(ScopeValue::map({{"url", ScopeValue::text(std::string(pattern))}}));
  }
  return permission;
}

}  // namespace

Manifest opener_manifest() {
  Manifest manifest = command_pair_manifest(commands, default_members);
  add_permission(manifest, default_urls());
  return manifest;
}

}  // namespace context::acl::catalogues
