/*
 * Tests semantic version parsing, the package identity built from a name and a version, and the
 * package-type marker placed in its own linker section. Parsing is checked on texts that must
 * round-trip through to_string and on texts that must fail with a given description and offset.
 * The marker test reads the section's bytes directly and also maps marker texts to package types.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "context/identity/package_identity.h"
#include "context/identity/semver.h"

// The package-type marker's section, as the linker bounds it.
extern "C" const char __start_parchmint_package_type[];
// The linker defines these start and stop symbols around a section with this name, so their
// difference is the section's size.
extern "C" const char __stop_parchmint_package_type[];

namespace {

using context::SemVer;
using context::SemVerError;

TEST(SemVer, ParsesTheGrammar) {
  struct Case {
    std::string_view text;
    SemVer expected;
  };
  // Each expected value lists major, minor, patch, pre-release and build texts; the last case is
  // the largest 64-bit unsigned major.
  const std::vector<Case> cases = {
      {"4.0.21", {4, 0, 21, "", ""}},
      {"0.0.0", {0, 0, 0, "", ""}},
      {"1.2.3-alpha", {1, 2, 3, "alpha", ""}},
      {"1.2.3-alpha.1.0a.x-y", {1, 2, 3, "alpha.1.0a.x-y", ""}},
      {"1.2.3-0.3.7", {1, 2, 3, "0.3.7", ""}},
      {"1.2.3+build.007", {1, 2, 3, "", "build.007"}},  // leading zeros are fine in build metadata
      {"1.2.3-rc.1+sha.5114f85", {1, 2, 3, "rc.1", "sha.5114f85"}},
      {"1.2.3----RC-SNAPSHOT.12.9.1--.12+788", {1, 2, 3, "---RC-SNAPSHOT.12.9.1--.12", "788"}},
      {"18446744073709551615.0.0", {18446744073709551615u, 0, 0, "", ""}},
  };
  for (const Case& c : cases) {
    const auto parsed = SemVer::parse(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text << ": " << parsed.error().description;
    EXPECT_EQ(*parsed, c.expected) << c.text;
    // Every accepted text comes back unchanged from to_string.
    EXPECT_EQ(parsed->to_string(), c.text);
  }
}

TEST(SemVer, RejectsWhatTheGrammarDoesNot) {
  // Each error pairs a description with the offset where parsing stopped; for example, "4.0."
  // fails at 4, its end, and "4.0.21-a..b" fails at 9, the dot after the empty segment. One past
  // the 64-bit unsigned maximum is too large.
  const std::vector<std::pair<std::string_view, SemVerError>> cases = {
      {"", {"empty string, expected a semantic version", 0}},
      {"4", {"unexpected end of input while parsing minor version number", 1}},
      {"4.0", {"unexpected end of input while parsing patch version number", 3}},
      {"4.0.", {"unexpected end of input while parsing patch version number", 4}},
      {"v4.0.21", {"unexpected character while parsing major version number", 0}},
      {"04.0.21", {"invalid leading zero in major version number", 0}},
      {"4.00.21", {"invalid leading zero in minor version number", 2}},
      {"4.0.021", {"invalid leading zero in patch version number", 4}},
      {"4.0.21.1", {"unexpected character after patch version number", 6}},
      {"4.0.21 ", {"unexpected character after patch version number", 6}},
      {"4.0.-1", {"unexpected character while parsing patch version number", 4}},
      {"4.0.21-", {"empty identifier segment in pre-release identifier", 7}},
      {"4.0.21-a..b", {"empty identifier segment in pre-release identifier", 9}},
      {"4.0.21-01", {"invalid leading zero in pre-release identifier", 7}},
      {"4.0.21-a_b", {"unexpected character after pre-release identifier", 8}},
      {"4.0.21+", {"empty identifier segment in build metadata", 7}},
      {"4.0.21+a+b", {"unexpected character after build metadata", 8}},
      {"18446744073709551616.0.0", {"value too large in major version number", 0}},
  };
  for (const auto& [text, error] : cases) {
    const auto parsed = SemVer::parse(text);
    ASSERT_FALSE(parsed.has_value()) << text;
    EXPECT_EQ(parsed.error(), error) << text;
  }
}

TEST(PackageIdentity, NameVersionAndConstantTexts) {
  const auto identity = context::build_package_identity("Parchmint", context::builtin_version);
  ASSERT_TRUE(identity.has_value());
  EXPECT_EQ(identity->name, "Parchmint");
  // The parsed built-in version prints as the project version macro.
  EXPECT_EQ(identity->version.to_string(), PARCHMINT_PROJECT_VERSION);
  EXPECT_EQ(identity->description,
            "Professional PDF manipulation tool - Crop, merge, and edit PDFs with an intuitive interface");
  EXPECT_EQ(identity->package_name, "parchmint");
  EXPECT_FALSE(identity->authors.empty());
  // Constant texts are referenced, not copied.
  EXPECT_EQ(identity->description.data(),
            context::build_package_identity("Parchmint", "1.0.0")->description.data());
  // "4.0" lacks a patch number, so the identity cannot be built.
  EXPECT_FALSE(context::build_package_identity("Parchmint", "4.0").has_value());
}

TEST(PackageType, MarkerSaysAppImage) {
  EXPECT_EQ(context::package_type(), context::PackageType::app_image);

  // 16 bytes alone in their own section: address and length of "APP".
  ASSERT_EQ(__stop_parchmint_package_type - __start_parchmint_package_type, 16);
  const char* text = nullptr;
  std::size_t length = 0;
  // memcpy reads the pointer and the length out of the raw bytes without assuming their alignment.
  std::memcpy(&text, __start_parchmint_package_type, sizeof text);
  std::memcpy(&length, __start_parchmint_package_type + sizeof text, sizeof length);
  EXPECT_EQ(std::string_view(text, length), "APP");

  // Only exact three-letter uppercase markers map to a type; other lengths, lowercase and unknown
  // texts give no type.
  for (const auto& [marker, type] : std::vector<std::pair<std::string_view, std::optional<context::PackageType>>>{
           {"APP", context::PackageType::app_image},
           {"DEB", context::PackageType::deb},
           {"RPM", context::PackageType::rpm},
           {"APPX", std::nullopt},  // another length
           {"AP", std::nullopt},
           {"", std::nullopt},
           {"app", std::nullopt},  // unknown
           {"ZZZ", std::nullopt}}) {
    EXPECT_EQ(context::package_type_from(marker), type) << marker;
  }
}

}  // namespace
