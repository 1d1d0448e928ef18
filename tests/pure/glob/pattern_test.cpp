/*
 * Tests glob Pattern. parse builds a pattern from text or returns a ParseError holding a message
 * and a byte position. matches tests a whole label, where every wildcard also crosses '/'.
 * matches_path tests a path, where '?', '*' and classes stay within one component and only a whole
 * "**" component spans several. Each row gives the expected result of both.
 */
#include "glob/pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shell::glob::ParseError;
using shell::glob::Pattern;

// On a parse failure the EXPECT marks the test failed and the pattern parsed from "" is returned,
// so the loop goes on with the other rows.
Pattern parsed(std::string_view text) {
  auto pattern = Pattern::parse(text);
  EXPECT_TRUE(pattern.has_value()) << text;
  return pattern.value_or(*Pattern::parse(""));
}

struct Case {
  std::string_view pattern;
  std::string_view text;
  bool label;  // expected of matches()
  bool path;   // expected of matches_path()
};

// Rows whose two flags differ show the component rule, e.g. "?" against "/" is true as a label and
// false as a path; the long run of a's must fail after many ways of splitting it among the stars,
// since it has no b.
TEST(GlobPattern, MatchesWholeTexts) {
  const std::vector<Case> cases = {
      // A plain label matches only itself: no prefix, suffix or case folding.
      {"main", "main", true, true},
      {"main", "main2", false, false},
      {"main", "xmain", false, false},
      {"main", "Main", false, false},
      {"main", "", false, false},
      {"", "", true, true},
      {"", "a", false, false},
      {"?", "a", true, true},
      {"?", "", false, false},
      {"?", "ab", false, false},
      {"?", "é", true, true},  // one character, two bytes
      {"?", "/", true, false},
      {"m*n", "main", true, true},
      {"m*n", "mains", false, false},
      {"m*n", "mn", true, true},
      {"m*n", "man", true, true},
      {"*", "", true, true},
      {"*", "a/b", true, false},
      {"win-*", "win-7", true, true},
      {"win-*", "win", false, false},
      {"*a*b*", "xxaxxbxx", true, true},
      {"*a*b*", "xxbxxaxx", false, false},
      {"a*a*a*a*b", std::string_view("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"), false, false},
      {"[abc]", "b", true, true},
      {"[abc]", "d", false, false},
      {"[a-c]x", "bx", true, true},
      {"[!a-c]", "b", false, false},
      {"[!a-c]", "d", true, true},
      {"[!a-c]", "/", true, false},
      {"[]]", "]", true, true},
      {"[!]]", "]", false, false},
      {"[-a]", "-", true, true},
      {"[a-]", "-", true, true},
      {"[*]", "*", true, true},
      {"[*]", "x", false, false},
      {"[?]", "?", true, true},
      {"[é]", "é", true, true},
      // "**" as a whole component: zero or more components; "*" stays within one in paths.
      {"$HOME/**", "$HOME/a", true, true},
      {"$HOME/**", "$HOME/a/b/c", true, true},
      {"$HOME/**", "$HOMEX/a", false, false},
      {"$HOME/**", "/etc/passwd", false, false},
      {"$HOME/*", "$HOME/a/b", true, false},
      {"a/**/b", "a/b", true, true},
      {"a/**/b", "a/x/y/b", true, true},
      {"a/**/b", "a/xb", false, false},
      {"**/x", "x", true, true},
      {"**/x", "d/e/x", true, true},
      {"**/x", "d/ex", false, false},
      {"**", "any/thing", true, true},
      {"https://*", "https://example.org/a/b", true, false},
      {"https://*", "http://example.org", false, false},
      {"mailto:*", "mailto:someone@example.org", true, true},
  };
  for (const Case& c : cases) {
    const Pattern pattern = parsed(c.pattern);
    EXPECT_EQ(pattern.matches(c.text), c.label) << c.pattern << " ~ " << c.text;
    EXPECT_EQ(pattern.matches_path(c.text), c.path) << c.pattern << " ~ path " << c.text;
  }
}

// Positions are byte offsets of the offending construct: "[abc" at 0 where the class opens, "a***"
// at 3 on the third star; "[]" is unclosed because a leading ']' is a member.
TEST(GlobPattern, ParseErrorsAreValuesWithPositions) {
  const std::vector<std::pair<std::string_view, ParseError>> cases = {
      {"[abc", {"unclosed character class", 0}},
      {"ab[", {"unclosed character class", 2}},
      {"[]", {"unclosed character class", 0}},
      {"x[!]", {"unclosed character class", 1}},
      {"[z-a]", {"invalid range in character class", 1}},
      {"a***", {"wildcards are either regular `*` or recursive `**`", 3}},
      {"a**", {"recursive wildcards must form a single path component", 1}},
      {"**b", {"recursive wildcards must form a single path component", 0}},
      {"a/**b", {"recursive wildcards must form a single path component", 2}},
  };
  for (const auto& [text, error] : cases) {
    const auto pattern = Pattern::parse(text);
    ASSERT_FALSE(pattern.has_value()) << text;
    EXPECT_EQ(pattern.error(), error) << text;
  }
}

// text() gives back the source exactly as parsed.
TEST(GlobPattern, KeepsItsText) { EXPECT_EQ(parsed("a/[b-c]/**").text(), "a/[b-c]/**"); }

}  // namespace
