// The portal's request options and answer, in the shapes its file chooser expects.

#include "plugins/dialog/portal_options.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace shell::dialog {
namespace {

// Deleter that lets a Variant drop its reference through g_variant_unref when it goes out of
// scope.
struct VariantUnref {
  void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using Variant = std::unique_ptr<GVariant, VariantUnref>;

// g_variant_ref_sink takes over a floating result, so the Variant's single unref balances it.
Variant options_of(const ChooserRequest& request) { return Variant(g_variant_ref_sink(portal_options(request, "parchmint7"))); }

// Prints one key's value in GVariant text form with type annotations, or "absent" when the key is
// missing, so tests compare both cases as strings. The looked-up value is owned by a Variant, and
// the printed text is freed with g_free.
std::string printed(GVariant* options, const char* key) {
  Variant value(g_variant_lookup_value(options, key, nullptr));
  if (!value) return "absent";
  char* text = g_variant_print(value.get(), TRUE);
  std::string printed(text);
  g_free(text);
  return printed;
}

TEST(PortalOptions, AnOpenCarriesItsChoiceFlagsFiltersAndFolder) {
  ChooserRequest request;
  request.action = ChooserAction::open_directory;
  request.multiple = true;
  request.folder = "/home/u/PDFs";
  request.filters = {{"PDF", {"*.[pP][dD][fF]"}}, {"All", {"*"}}};
  auto options = options_of(request);
  ASSERT_TRUE(g_variant_is_of_type(options.get(), G_VARIANT_TYPE_VARDICT));
  EXPECT_EQ(printed(options.get(), "handle_token"), "'parchmint7'");
  EXPECT_EQ(printed(options.get(), "modal"), "true");
  EXPECT_EQ(printed(options.get(), "multiple"), "true");
  EXPECT_EQ(printed(options.get(), "directory"), "true");
  // g_variant_print shows the uint32 annotation only on the first number of the array, and later
  // ones print bare.
  EXPECT_EQ(printed(options.get(), "filters"), "[('PDF', [(uint32 0, '*.[pP][dD][fF]')]), ('All', [(0, '*')])]");
  // The folder travels as bytes with their terminating NUL, as file names do on the bus.
  EXPECT_EQ(printed(options.get(), "current_folder"), "b'/home/u/PDFs'");
  // An open proposes no name, so current_name is left out rather than sent empty.
  EXPECT_EQ(printed(options.get(), "current_name"), "absent");
}

TEST(PortalOptions, ASaveProposesItsNameAndHasNoChoiceFlags) {
  ChooserRequest request;
  request.action = ChooserAction::save;
  request.name = "out.pdf";
  auto options = options_of(request);
  EXPECT_EQ(printed(options.get(), "current_name"), "'out.pdf'");
  // For a save, these keys are left out entirely rather than sent as false or empty.
  for (const char* absent : {"multiple", "directory", "filters", "current_folder"}) {
    EXPECT_EQ(printed(options.get(), absent), "absent") << absent;
  }
}

TEST(PortalAnswers, OnlyLocalFilesAreTaken) {
  GVariantBuilder results;
  g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
  // g_variant_new_strv is given -1 as the length, so it counts entries up to the closing nullptr.
  const char* uris[] = {"file:///home/u/a%20b.pdf", "https://example.com/c.pdf", "file:///tmp/d.pdf", nullptr};
  g_variant_builder_add(&results, "{sv}", "uris", g_variant_new_strv(uris, -1));
  Variant answer(g_variant_ref_sink(g_variant_builder_end(&results)));
  // Local file URIs are decoded to paths, so %20 becomes a space. Non-file URIs are skipped
  // without failing the whole answer.
  EXPECT_EQ(portal_picked_paths(answer.get()), (std::vector<std::string>{"/home/u/a b.pdf", "/tmp/d.pdf"}));

  Variant remote(g_variant_ref_sink(g_variant_new_parsed("{'uris': <['https://example.com/c.pdf']>}")));
  // When no local file is left, or there is no uris key at all, the answer is nullopt rather than
  // an empty list.
  EXPECT_EQ(portal_picked_paths(remote.get()), std::nullopt);
  Variant empty(g_variant_ref_sink(g_variant_new_parsed("@a{sv} {}")));
  EXPECT_EQ(portal_picked_paths(empty.get()), std::nullopt);
}

}  // namespace
}  // namespace shell::dialog
