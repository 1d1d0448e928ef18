#pragma once
// Glob patterns for window and web view labels, path scopes and URL scopes.
//
//   ?      one character
//   *      any run of characters
//   **     as a whole path component ("a/**/b", "**/x", "x/**"): zero or more components
//   [...]  one character of the class: "[abc]", "[a-z]", "[!a-z]"; "]" first and "-" first or
//          last stand for themselves; "[*]" is how a wildcard character is written literally
//
// A pattern always matches the whole text. "?" and classes take one UTF-8 character. In path
// matching, "?", "*" and classes never match "/".

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shell::glob {

struct ParseError {
  std::string description;
  std::size_t position = 0;  // byte offset of the offending character in the pattern
  friend bool operator==(const ParseError&, const ParseError&) = default;
};

class Pattern {
 public:
  [[nodiscard]] static std::expected<Pattern, ParseError> parse(std::string_view text);

  // Labels and URLs: every wildcard may match "/".
  [[nodiscard]] bool matches(std::string_view text) const;
  // File paths: "?", "*" and classes stop at "/"; only "**" crosses directories.
  [[nodiscard]] bool matches_path(std::string_view path) const;

  [[nodiscard]] const std::string& text() const { return text_; }

  struct Token {
    enum class Kind : std::uint8_t {
      literal,     // bytes [begin, begin + length) of literals_
      one,         // ?
      run,         // *
      deep_tail,   // a trailing or lone **: anything, "/" included
      deep_dirs,   // **/ : nothing, or any run that ends with "/"
      char_class,  // ranges [begin, begin + length) of class_ranges_
    };
    Kind kind;
    bool negated = false;  // char_class only
    std::uint32_t begin = 0;
    std::uint32_t length = 0;
  };

 private:
  Pattern() = default;
  [[nodiscard]] bool match(std::string_view text, bool path) const;

  std::string text_;
  std::vector<Token> tokens_;
  std::string literals_;
  std::vector<std::pair<char32_t, char32_t>> class_ranges_;  // inclusive code point ranges
  bool literal_ = true;                    // no wildcard at all: plain comparison
};

}  // namespace shell::glob
