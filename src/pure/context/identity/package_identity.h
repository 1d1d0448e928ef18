#pragma once
// The package information: what the shell's name and version queries answer.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "context/identity/product.h"
#include "context/identity/semver.h"

namespace context {

struct PackageIdentity {
  std::string name;
  SemVer version;
  std::string_view authors;
  std::string_view description;
  std::string_view package_name;
};

// `version` is the text to parse; the product passes `builtin_version`.
[[nodiscard]] std::expected<PackageIdentity, SemVerError> build_package_identity(std::string_view product_name,
                                                                                 std::string_view version);

// The package format the program is delivered in, from the marker in its own data section.
enum class PackageType : std::uint8_t { app_image, deb, rpm };
[[nodiscard]] std::optional<PackageType> package_type();
// The marker text's meaning: nullopt for a text of another length or one not known.
[[nodiscard]] std::optional<PackageType> package_type_from(std::string_view marker_text);

}  // namespace context
