/*
 * Checks how an application id becomes a bus identity and how texts are readied for the wire.
 * bus_identity turns each dot and hyphen into an underscore to make the key, then builds the bus
 * name as org.<key>.SingleInstance and the object path from the same parts with slashes.
 * wire_arguments replaces bytes that are not valid UTF-8 with replacement characters.
 * wire_directory sends an absent or undecodable directory as an empty text.
 */
#include <gtest/gtest.h>

#include "plugins/single_instance/bus_identity.h"

namespace shell::plugins::single_instance {
namespace {

TEST(BusIdentity, DotsAndHyphensBecomeUnderscores) {
  const BusIdentity small = bus_identity("a.b-c");
  EXPECT_EQ(small.key, "a_b_c");
  EXPECT_EQ(small.bus_name, "org.a_b_c.SingleInstance");
  EXPECT_EQ(small.object_path, "/org/a_b_c/SingleInstance");
  const BusIdentity product = bus_identity("app.parchmint.desktop");
  EXPECT_EQ(product.bus_name, "org.app_parchmint_desktop.SingleInstance");
  EXPECT_EQ(product.object_path, "/org/app_parchmint_desktop/SingleInstance");
  // Runs of separators are not merged: each of the four characters becomes its own underscore.
  EXPECT_EQ(bus_identity("x--y..z").key, "x__y__z");
}

TEST(WireTexts, InvalidUtf8BecomesReplacementCharacters) {
  const std::string replacement = "\xEF\xBF\xBD";
  // The inputs are a valid multibyte word, a stray byte inside a word, an overlong pair, a cut-off
  // three-byte sequence, an empty argument and a valid four-byte sequence; the valid ones must
  // pass unchanged.
  const std::vector<std::string> sent = wire_arguments(
      {"parchmint", "Gr\xC3\xBC\xC3\x9F" "e", "a\xFF" "b", "\xC0\xAF", "cut \xE2\x82", "", "\xF0\x9F\x94\x84"});
  const std::vector<std::string> wanted = {"parchmint",
                                           "Gr\xC3\xBC\xC3\x9F" "e",
                                           "a" + replacement + "b",
                                           replacement + replacement,  // an overlong form: each byte on its own
                                           "cut " + replacement,       // a cut-off sequence: one for the whole
                                           "",
                                           "\xF0\x9F\x94\x84"};
  EXPECT_EQ(sent, wanted);
}

TEST(WireTexts, AnUnknownOrUndecodableDirectoryIsSentEmpty) {
  EXPECT_EQ(wire_directory(std::nullopt), "");
  // Unlike an argument, a directory with a bad byte is dropped whole rather than repaired.
  EXPECT_EQ(wire_directory("/home/user/\xFF"), "");
  // Quotes, spaces and valid multibyte text pass through unchanged.
  EXPECT_EQ(wire_directory("/home/user/Gr\xC3\xBC\xC3\x9F" "e \"x\""), "/home/user/Gr\xC3\xBC\xC3\x9F" "e \"x\"");
  EXPECT_EQ(wire_directory("/"), "/");
}

}  // namespace
}  // namespace shell::plugins::single_instance
