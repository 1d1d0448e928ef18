/*
 * Compiles a glob text into a flat list of tokens and matches whole texts against them. parse
 * scans the pattern once: plain bytes go into literal tokens that point into one shared string,
 * class ranges go into one shared vector, and any wildcard or class clears the literal flag. match
 * walks the tokens in order over the set of text positions reachable so far. It never backtracks,
 * so the work is bounded by tokens times text length, and a pattern without wildcards is compared
 * directly.
 */
#include "glob/pattern.h"

#include <algorithm>

namespace shell::glob {
namespace {

constexpr std::string_view unclosed_class = "unclosed character class";
constexpr std::string_view invalid_range = "invalid range in character class";
constexpr std::string_view recursive_not_component = "recursive wildcards must form a single path component";
constexpr std::string_view too_many_stars = "wildcards are either regular `*` or recursive `**`";

// One UTF-8 character at `at`: its code point and length. A byte that starts no valid sequence
// stands for itself, so every text can be matched.
std::pair<char32_t, std::size_t> decode(std::string_view s, std::size_t at) {
  const auto lead = static_cast<unsigned char>(s[at]);
  // The lead byte gives the sequence length by the UTF-8 lead forms; a continuation byte or an
  // invalid lead gets 0 and is then taken as a lone byte.
  std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length <= 1 || at + length > s.size()) return {lead, 1};
  // Keeps only the payload bits of the lead: the mask is 0x1F for a two byte lead and 0x07 for a
  // four byte lead.
  char32_t point = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(s[at + k]);
    // A broken or truncated sequence falls back to its lead byte alone, so decoding always
    // advances by at least one byte.
    if ((next & 0xC0) != 0x80) return {lead, 1};
    point = (point << 6) | (next & 0x3F);
  }
  return {point, length};
}

}  // namespace

std::expected<Pattern, ParseError> Pattern::parse(std::string_view text) {
  Pattern pattern;
  pattern.text_ = text;
  auto add_literal = [&](std::string_view bytes) {  // merges runs of plain bytes into one token
    if (pattern.tokens_.empty() || pattern.tokens_.back().kind != Token::Kind::literal) {
      pattern.tokens_.push_back({Token::Kind::literal, false, static_cast<std::uint32_t>(pattern.literals_.size()), 0});
    }
    pattern.literals_.append(bytes);
    pattern.tokens_.back().length += static_cast<std::uint32_t>(bytes.size());
  };
  auto add = [&](Token::Kind kind) {
    pattern.tokens_.push_back({kind, false, 0, 0});
    // Any wildcard token turns off the plain comparison shortcut in match.
    pattern.literal_ = false;
  };

  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '?') {
      add(Token::Kind::one);
      ++i;
    } else if (c == '*') {
      std::size_t stars = 1;
      while (i + stars < text.size() && text[i + stars] == '*') ++stars;
      if (stars == 1) {
        add(Token::Kind::run);
        ++i;
        continue;
      }
      // Three or more stars are rejected, and the reported position is that of the third star.
      if (stars > 2) return std::unexpected(ParseError{std::string(too_many_stars), i + 2});
      const std::size_t after = i + 2;
      if ((i > 0 && text[i - 1] != '/') || (after < text.size() && text[after] != '/')) {
        return std::unexpected(ParseError{std::string(recursive_not_component), i});
      }
      if (after < text.size()) {
        add(Token::Kind::deep_dirs);
        i = after + 1;
      } else {
        add(Token::Kind::deep_tail);
        i = after;
      }
    } else if (c == '[') {
      std::size_t j = i + 1;
      Token token{Token::Kind::char_class, false, static_cast<std::uint32_t>(pattern.class_ranges_.size()), 0};
      // A "!" right after "[" negates the class; the character after it, even "]", is then the
      // first member.
      if (j < text.size() && text[j] == '!') {
        token.negated = true;
        ++j;
      }
      bool first = true;
      bool closed = false;
      while (j < text.size()) {
        if (text[j] == ']' && !first) {
          closed = true;
          ++j;
          break;
        }
        first = false;
        const auto [low, low_length] = decode(text, j);
        char32_t high = low;
        std::size_t next = j + low_length;
        // A "-" forms a range only when followed by a character other than the closing bracket, so
        // "[a-]" holds "a" and "-".
        if (next + 1 < text.size() && text[next] == '-' && text[next + 1] != ']') {
          const auto [end, end_length] = decode(text, next + 1);
          // A reversed range such as "[z-a]" is an error, reported at the range's first character.
          if (end < low) return std::unexpected(ParseError{std::string(invalid_range), j});
          high = end;
          next += 1 + end_length;
        }
        pattern.class_ranges_.emplace_back(low, high);
        ++token.length;
        j = next;
      }
      // Reaching the end without "]" fails the whole parse, reported at the opening bracket.
      if (!closed) return std::unexpected(ParseError{std::string(unclosed_class), i});
      pattern.tokens_.push_back(token);
      pattern.literal_ = false;
      i = j;
    } else {
      std::size_t j = i;
      while (j < text.size() && text[j] != '?' && text[j] != '*' && text[j] != '[') ++j;
      add_literal(text.substr(i, j - i));
      i = j;
    }
  }
  return pattern;
}

bool Pattern::matches(std::string_view text) const { return match(text, false); }

bool Pattern::matches_path(std::string_view path) const { return match(path, true); }

bool Pattern::match(std::string_view s, bool path) const {
  if (literal_) return s == literals_;

  const std::size_t n = s.size();
  // Positions of `s` at which the tokens matched so far can end; each token maps one set to the next.
  std::vector<char> current(n + 1, 0);
  std::vector<char> next(n + 1, 0);
  // Before any token only position 0 is reachable, which anchors the match at the start.
  current[0] = 1;
  auto one_character = [&](std::size_t p) -> std::size_t {  // length of the character at p, 0 if none may match
    if (p >= n || (path && s[p] == '/')) return 0;
    return decode(s, p).second;
  };

  for (const Token& token : tokens_) {
    std::fill(next.begin(), next.end(), 0);
    bool any = false;
    switch (token.kind) {
      case Token::Kind::literal: {
        const std::string_view literal(literals_.data() + token.begin, token.length);
        for (std::size_t p = 0; p + literal.size() <= n; ++p) {
          if (current[p] && s.compare(p, literal.size(), literal) == 0) next[p + literal.size()] = any = true;
        }
        break;
      }
      case Token::Kind::one:
        for (std::size_t p = 0; p < n; ++p) {
          if (!current[p]) continue;
          if (const std::size_t length = one_character(p)) next[p + length] = any = true;
        }
        break;
      case Token::Kind::char_class:
        for (std::size_t p = 0; p < n; ++p) {
          // In path mode a class never matches "/", which is checked before decoding.
          if (!current[p] || one_character(p) == 0) continue;
          const auto [point, length] = decode(s, p);
          const auto* ranges = class_ranges_.data() + token.begin;
          const bool member = std::any_of(ranges, ranges + token.length,
                                          [point](const auto& r) { return r.first <= point && point <= r.second; });
          // A plain class keeps its members and a negated class keeps the non-members.
          if (member != token.negated) next[p + length] = any = true;
        }
        break;
      case Token::Kind::run: {
        bool reach = false;
        // Once a position is reached, every later one is too. In path mode a slash stops the
        // spread after its own position, so "*" on "a/b" reaches 0 and 1 but never 3.
        for (std::size_t p = 0; p <= n; ++p) {
          if (current[p]) reach = true;
          if (reach) next[p] = any = true;
          if (path && p < n && s[p] == '/') reach = false;
        }
        break;
      }
      case Token::Kind::deep_tail: {
        // A trailing "**" accepts everything from the earliest reachable position to the end.
        const auto first = std::find(current.begin(), current.end(), 1);
        if (first != current.end()) {
          std::fill(next.begin() + (first - current.begin()), next.end(), 1);
          any = true;
        }
        break;
      }
      case Token::Kind::deep_dirs: {
        bool reach = false;
        for (std::size_t p = 0; p <= n; ++p) {
          if (current[p] || (reach && p > 0 && s[p - 1] == '/')) next[p] = any = true;
          if (current[p]) reach = true;
        }
        break;
      }
    }
    // With no position left, no later token can recover, so the match fails early.
    if (!any) return false;
    current.swap(next);
  }
  // The whole text must be consumed, so only the end position counts.
  return current[n] != 0;
}

}  // namespace shell::glob
