/*
 * Tests the text helpers behind the second-launch message. quoted_form escapes what does not print
 * and keeps readable UTF-8, and list_form quotes each argument with it. is_deep_link checks for an
 * exact prefix, and handover_lines builds the full message from these pieces.
 */
#include <gtest/gtest.h>

#include "second_launch/handover_text.h"

namespace app_lib {
namespace {

TEST(QuotedForm, EscapesWhatDoesNotPrintAndKeepsTheRest) {
  struct Case {
    std::string text, wanted;
  };
  const std::vector<Case> cases = {
      {"", R"("")"},
      {"plain/path.pdf", R"("plain/path.pdf")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"it's", R"("it's")"},
      {"tab\tcr\rlf\n", R"("tab\tcr\rlf\n")"},
      {std::string("nul\0end", 7), R"("nul\0end")"},
      {"bell\x07 esc\x1B del\x7F", R"("bell\u{7} esc\u{1b} del\u{7f}")"},
      {"Gr\xC3\xBC\xC3\x9F" "e \xCE\xA9mega \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x94\x84",
       "\"Gr\xC3\xBC\xC3\x9F" "e \xCE\xA9mega \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x94\x84\""},
      // C1 control, no-break space, zero-width space, line separator, private use, unassigned.
      {"\xC2\x85|\xC2\xA0|\xE2\x80\x8B|\xE2\x80\xA8|\xEE\x80\x80|\xCD\xB8",
       R"("\u{85}|\u{a0}|\u{200b}|\u{2028}|\u{e000}|\u{378}")"},
      {"stray \xFF byte", "\"stray \xEF\xBF\xBD byte\""},
  };
  // The input is streamed on failure, so a failing case names itself.
  for (const auto& [text, wanted] : cases) EXPECT_EQ(quoted_form(text), wanted) << text;
}

TEST(ListForm, QuotesEachElementBetweenBrackets) {
  // An empty list still prints its brackets; elements are joined with ", ".
  EXPECT_EQ(list_form({}), "[]");
  EXPECT_EQ(list_form({"parchmint"}), R"(["parchmint"])");
  EXPECT_EQ(list_form({"parchmint", "a\"b", ""}), R"(["parchmint", "a\"b", ""])");
}

TEST(DeepLink, MatchesTheSchemePrefixByteForByte) {
  // Case-sensitive, no trimming of leading spaces, and both slashes are required.
  EXPECT_TRUE(is_deep_link("parchmint://"));
  EXPECT_TRUE(is_deep_link("parchmint://open?file=a.pdf"));
  EXPECT_FALSE(is_deep_link("Parchmint://x"));
  EXPECT_FALSE(is_deep_link(" parchmint://x"));
  EXPECT_FALSE(is_deep_link("parchmint:/x"));
  EXPECT_FALSE(is_deep_link("parchmint"));
  EXPECT_FALSE(is_deep_link(""));
}

TEST(HandoverLines, ThreeLinesThenOnePerLinkInArgumentOrder) {
  // Without deep links the message is exactly three lines, and the CWD is quoted even when empty.
  EXPECT_EQ(handover_lines({"/usr/bin/parchmint"}, ""),
            "\xF0\x9F\x94\x84 Single instance: Second launch detected\n"
            "   Args: [\"/usr/bin/parchmint\"]\n"
            "   CWD: \"\"\n");
  EXPECT_EQ(handover_lines({"parchmint", "parchmint://b", "Parchmint://x", "parchmint://a\"q\"", "-v"}, "/home/u"),
            "\xF0\x9F\x94\x84 Single instance: Second launch detected\n"
            "   Args: [\"parchmint\", \"parchmint://b\", \"Parchmint://x\", \"parchmint://a\\\"q\\\"\", \"-v\"]\n"
            "   CWD: \"/home/u\"\n"
            "   \xE2\x9C\x85 Found deep link in args: parchmint://b\n"
            "   \xE2\x9C\x85 Found deep link in args: parchmint://a\"q\"\n");
}

}  // namespace
}  // namespace app_lib
