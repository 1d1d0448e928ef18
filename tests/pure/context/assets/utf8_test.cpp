#include "context/assets/utf8.h"

#include <string>

#include <gtest/gtest.h>

namespace {

struct Utf8Case {
  std::string bytes;
  bool valid;
  std::string replaced;  // each maximal invalid subsequence as U+FFFD
};

const std::string fffd = "\xEF\xBF\xBD";

TEST(Utf8, StrictValidationAndReplacement) {
  const Utf8Case cases[] = {
      {"", true, ""},
      {std::string("a\0b", 3), true, std::string("a\0b", 3)},
      {"\xC3\xA9\xE6\x8A\xA5\xF0\x9F\x93\x84", true, "\xC3\xA9\xE6\x8A\xA5\xF0\x9F\x93\x84"},
      {"\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF"},   // U+10FFFF, the last one
      {"\xFF", false, fffd},
      {"\xC0\xAF", false, fffd + fffd},                 // overlong "/"
      {"\xE0\x80\xAF", false, fffd + fffd + fffd},      // overlong, three bytes
      {"\xED\xA0\x80", false, fffd + fffd + fffd},      // a surrogate
      {"\xF4\x90\x80\x80", false, fffd + fffd + fffd + fffd},  // above U+10FFFF
      {"a\xE2\x82", false, "a" + fffd},                  // cut short: one replacement
      {"\xE2\x82z", false, fffd + "z"},                  // the wrong byte starts afresh
      {"\x80", false, fffd},                             // a lone continuation
  };
  for (const auto& c : cases) {
    EXPECT_EQ(context::assets::is_valid_utf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
    EXPECT_EQ(context::assets::replace_invalid_utf8(c.bytes), c.replaced) << testing::PrintToString(c.bytes);
  }
}

}  // namespace

// Text checked in pieces, cut anywhere, with what a cut leaves over carried to the next piece,
// is valid exactly when it is valid whole.
TEST(Utf8, CheckingInPiecesCutAnywhereAgreesWithCheckingWhole) {
  const std::string texts[] = {"a\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80z", "\xf0\x9f\x98", "ab\xc3", "\xe2\x82\xac\xe2",
                               "\x80x", "x\xed\xa0\x80", "\xc3\xa4\xc3\xa4"};
  for (const auto& text : texts) {
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      std::string carried;
      bool valid = true;
      for (const std::string_view piece : {std::string_view(text).substr(0, cut), std::string_view(text).substr(cut)}) {
        const std::string held = carried + std::string(piece);
        const std::size_t whole = context::assets::complete_utf8_prefix(held);
        valid = valid && context::assets::is_valid_utf8(std::string_view(held).substr(0, whole));
        carried = held.substr(whole);
      }
      EXPECT_EQ(valid && carried.empty(), context::assets::is_valid_utf8(text)) << testing::PrintToString(text) << " cut at " << cut;
    }
  }
}
