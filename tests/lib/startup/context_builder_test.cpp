/*
 * Checks the application context that the startup builder assembles. build_application_context
 * must succeed and return configuration, package identity, authority, icon and page scripts. The
 * asset table, icon pixels and scripts are the program's own constant data, so they are compared
 * by address rather than by content. build_application_context_from takes a FixedTexts triple of
 * development-server address, version and window pattern. Any of these that fails to parse ends
 * the whole build with a BuildFailure, whose description, source location and report are checked.
 */
#include "startup/context_builder.h"

#include <gtest/gtest.h>

#include "acl/authority.h"
#include "context/assets/asset_table.h"
#include "scripts/page_scripts.h"

namespace {

TEST(ContextBuilder, DeliversTheWholeContext) {
  auto built = context::build_application_context();
  // On failure, report() is streamed into the assertion message, so the test output says why the
  // build stopped.
  ASSERT_TRUE(built.has_value()) << built.error().report();
  const context::ApplicationContext& ctx = *built;

  EXPECT_EQ(ctx.config.product_name, "Parchmint");
  // Compared by address: the context must point at the single embedded asset table, not at a copy
  // of it.
  EXPECT_EQ(ctx.assets, &context::assets::embedded_asset_table());
  EXPECT_EQ(ctx.package.name, "Parchmint");
  // What the program reports is the version project() declares, in the configuration as well.
  EXPECT_EQ(ctx.package.version.to_string(), PARCHMINT_PROJECT_VERSION);
  EXPECT_EQ(ctx.config.version, PARCHMINT_PROJECT_VERSION);
  ASSERT_NE(ctx.authority, nullptr);
  // These counts pin the size of the generated grant table and manifest map, so changing the
  // catalogues means changing these numbers too.
  EXPECT_EQ(ctx.authority->table().allowed.size(), 128u);
  EXPECT_EQ(ctx.authority->manifests().size(), 16u);

  // Icon and scripts are the program's constant data, referenced in place.
  EXPECT_EQ(ctx.icon.width, 32u);
  EXPECT_EQ(ctx.icon.height, 32u);
  // 32 by 32 pixels at 4 bytes each gives 4096 bytes.
  ASSERT_EQ(ctx.icon.rgba.size(), 4096u);
  EXPECT_EQ(ctx.icon.rgba.data(), context::default_window_icon().rgba.data());
  const std::span<const std::uint8_t> scripts[] = {shell::scripts::global_api(), shell::scripts::deep_link(),
                                                   shell::scripts::dialog(),     shell::scripts::fs(),
                                                   shell::scripts::log(),        shell::scripts::opener(),
                                                   shell::scripts::store()};
  // The seven scripts must appear in ctx.scripts in exactly this order, each with the same pointer
  // and length as the constant it comes from.
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(ctx.scripts[i].data(), scripts[i].data()) << i;
    EXPECT_EQ(ctx.scripts[i].size(), scripts[i].size()) << i;
  }
}

TEST(ContextBuilder, IconIsTheDecodedProductImage) {
  const auto icon = context::default_window_icon();
  ASSERT_EQ(icon.rgba.size(), std::size_t{icon.width} * icon.height * 4);
  // Rows are stored one after another with 4 bytes per pixel, so pixel (x, y) starts at byte (y *
  // width + x) * 4; for example (16, 2) starts at (2 * 32 + 16) * 4 = 320. Within a pixel, index 3
  // is alpha, 2 is blue and 0 is red.
  auto pixel = [&](std::size_t x, std::size_t y) { return icon.rgba.subspan((y * icon.width + x) * 4, 4); };
  EXPECT_EQ(pixel(0, 0)[3], 0) << "rounded corner is transparent";
  EXPECT_EQ(pixel(31, 31)[3], 0);
  EXPECT_EQ(pixel(16, 2)[3], 255) << "the tile is opaque";
  EXPECT_GT(pixel(16, 2)[2], pixel(16, 2)[0]) << "the tile is blue";
}

TEST(ContextBuilder, AFixedTextThatDoesNotParseStopsTheWholeBuild) {
  struct Case {
    context::FixedTexts texts;
    std::string_view description;
  };
  const std::vector<Case> cases = {
      {{"http://[::1", "4.0.21", "main"}, "development-server address: "},
      {{"localhost", "4.0.21", "main"}, "development-server address: "},
      {{context::builtin_dev_url, "4.0.021", "main"},
       "version: invalid leading zero in patch version number at byte 4"},
      {{context::builtin_dev_url, "4.0.21", "ma[in"}, "window pattern: unclosed character class at byte 2"},
      {{context::builtin_dev_url, "4.0.21", "m***"},
       "window pattern: wildcards are either regular `*` or recursive `**` at byte 3"},
  };
  for (const Case& c : cases) {
    // The expected location is the next line, the call itself, so the failure must record the call
    // site. Moving the call off that line breaks the check.
    const int line = __LINE__ + 1;
    const auto built = context::build_application_context_from(c.texts);
    ASSERT_FALSE(built.has_value()) << c.description;
    const context::BuildFailure& failure = built.error();
    EXPECT_TRUE(failure.description.starts_with(c.description)) << failure.description;
    EXPECT_EQ(failure.where.line(), static_cast<unsigned>(line));
    EXPECT_TRUE(std::string_view(failure.where.file_name()).ends_with("context_builder_test.cpp"));
    const std::string report = failure.report();
    EXPECT_TRUE(report.starts_with("unexpected error result: " + failure.description + ", at ")) << report;
    EXPECT_TRUE(report.ends_with("context_builder_test.cpp:" + std::to_string(line) + ":" +
                                 std::to_string(failure.where.column())))
        << report;
  }
}

}  // namespace
