/*
 * Builds the application context from fixed texts in a set order. It derives the configuration
 * from the development-server address, takes the embedded asset table, derives the package
 * identity from the version, then builds the ACL manifests, grant table and authority, and finally
 * adds the icon and plugin scripts. The first failing step returns a BuildFailure carrying a
 * prefixed description and the caller's source location, and later steps do not run.
 */
#include "startup/context_builder.h"

#include <utility>

#include "acl/authority.h"
#include "context/acl/manifest_map.h"
#include "context/assets/asset_table.h"
#include "context/grants/application_grants.h"
#include "context/identity/product.h"
#include "startup/plugin_script_list.h"

namespace context {
namespace {

std::unexpected<BuildFailure> failure(std::string description, std::source_location where) {
  return std::unexpected(BuildFailure{std::move(description), where});
}

}  // namespace

std::string BuildFailure::report() const {
  std::string text = "unexpected error result: ";
  text.append(description).append(", at ").append(where.file_name());
  text.append(":").append(std::to_string(where.line())).append(":").append(std::to_string(where.column()));
  return text;
}

std::expected<ApplicationContext, BuildFailure> build_application_context_from(const FixedTexts& texts,
                                                                               std::source_location where) {
  auto config = build_app_configuration(texts.dev_url);
  if (!config) return failure("development-server address: " + config.error(), where);

  // The context stores only this table's address, which stays valid for the process.
  const assets::AssetTable& assets = assets::embedded_asset_table();

  auto package = build_package_identity(product_name, texts.version);
  if (!package) {
    return failure("version: " + package.error().description + " at byte " +
                       std::to_string(package.error().position),
                   where);
  }

  // The grant table reads the manifests before they are moved into the authority, so this order
  // must hold.
  acl::ManifestMap manifests = acl::build_manifest_map();

  auto table = grants::build_application_grant_table(manifests, texts.window_pattern);
  if (!table) return failure("grant table: " + table.error().description, where);
  auto authority = shell::acl::Authority::create(std::move(manifests), std::move(*table));
  if (!authority) {
    return failure("window pattern: " + authority.error().description + " at byte " +
                       std::to_string(authority.error().position),
                   where);
  }

  return ApplicationContext{std::move(*config), &assets,         default_window_icon(), std::move(*package),
                            std::move(*authority), plugin_script_list()};
}

// Uses the built-in texts; other texts go through build_application_context_from.
std::expected<ApplicationContext, BuildFailure> build_application_context(std::source_location where) {
  return build_application_context_from(builtin_texts, where);
}

}  // namespace context
