#include "context/identity/package_identity.h"

#include <cstddef>

namespace context {
namespace {

constexpr std::string_view authors = "The Parchmint developers";
constexpr std::string_view description =
    "Professional PDF manipulation tool - Crop, merge, and edit PDFs with an intuitive interface";
constexpr std::string_view package_name = "parchmint";

// Where a packager finds the package format: address and length of a three-letter text, alone in
// its own section so it can be located and rewritten in the finished program.
struct PackageTypeMarker {
  const char* text;
  std::size_t length;
};
static_assert(sizeof(PackageTypeMarker) == 16);

[[gnu::used, gnu::section("parchmint_package_type")]] PackageTypeMarker package_type_marker{"APP", 3};

}  // namespace

std::expected<PackageIdentity, SemVerError> build_package_identity(std::string_view product_name,
                                                                   std::string_view version) {
  auto parsed = SemVer::parse(version);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  return PackageIdentity{std::string(product_name), std::move(*parsed), authors, description, package_name};
}

std::optional<PackageType> package_type_from(std::string_view marker_text) {
  if (marker_text == "APP") return PackageType::app_image;
  if (marker_text == "DEB") return PackageType::deb;
  if (marker_text == "RPM") return PackageType::rpm;
  return std::nullopt;
}

std::optional<PackageType> package_type() {
  // Read through volatile: the marker may have been rewritten after linking, so its value is
  // whatever the program image holds, not what the compiler saw.
  const volatile PackageTypeMarker& marker = package_type_marker;
  const char* text = marker.text;
  const std::size_t length = marker.length;
  if (text == nullptr) return std::nullopt;
  return package_type_from(std::string_view(text, length));
}

}  // namespace context
