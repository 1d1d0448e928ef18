/*
 * Parses semantic version text with one reader that only moves forward, and writes it back out.
 * SemVer::parse drives the Reader through three dot-separated numbers, then an optional "-"
 * pre-release part, then an optional "+" build part. It stops at the first problem with a
 * SemVerError holding the reader's byte offset. Each error text is a message prefix joined to the
 * name of the part being read, so "1.2" fails as "unexpected end of input while parsing patch
 * version number" at offset 3. to_string writes the parts back and leaves out an empty pre-release
 * or build part.
 */
#include "context/identity/semver.h"

#include <array>

namespace context {
namespace {

namespace message {
constexpr std::string_view empty = "empty string, expected a semantic version";
constexpr std::string_view end_of_input = "unexpected end of input while parsing ";
constexpr std::string_view character = "unexpected character while parsing ";
constexpr std::string_view leading_zero = "invalid leading zero in ";
constexpr std::string_view overflow = "value too large in ";
constexpr std::string_view empty_identifier = "empty identifier segment in ";
constexpr std::string_view trailing = "unexpected character after ";
}  // namespace message

constexpr std::array<std::string_view, 3> number_names = {"major version number", "minor version number",
                                                          "patch version number"};
constexpr std::string_view pre_release_name = "pre-release identifier";
constexpr std::string_view build_name = "build metadata";

// Joins the prefix and the part's name into the description, for example "value too large in "
// with "major version number".
std::unexpected<SemVerError> error(std::string_view message, std::string_view what, std::size_t at) {
  std::string description(message);
  description.append(what);
  return std::unexpected(SemVerError{std::move(description), at});
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // Reads one decimal number at the cursor. The first byte must be a digit, so "1.x" fails with an
  // unexpected-character error pointing at the "x".
  std::expected<std::uint64_t, SemVerError> number(std::string_view what) {
    if (at_ == text_.size()) return error(message::end_of_input, what, at_);
    if (!is_digit(text_[at_])) return error(message::character, what, at_);
    const std::size_t start = at_;
    std::uint64_t value = 0;
    while (at_ < text_.size() && is_digit(text_[at_])) {
      const auto digit = static_cast<std::uint64_t>(text_[at_] - '0');
      // Checked before multiplying, so the value never wraps. 18446744073709551615 is the largest
      // number accepted, and one more digit reports overflow at the number's first digit.
      if (value > (UINT64_MAX - digit) / 10) return error(message::overflow, what, start);
      value = value * 10 + digit;
      ++at_;
    }
    // Checked only after the whole number was read, so "0" is accepted while "01" fails at its
    // "0".
    if (text_[start] == '0' && at_ - start > 1) return error(message::leading_zero, what, start);
    return value;
  }

  // Dot-separated identifiers up to the next `stop` or the end; numeric ones checked for leading
  // zeros when `numeric_rule` is set (pre-release), not for build metadata.
  std::expected<std::string, SemVerError> identifiers(std::string_view what, char stop, bool numeric_rule) {
    const std::size_t start = at_;
    while (true) {
      const std::size_t segment = at_;
      bool all_digits = true;
      while (at_ < text_.size() && is_identifier_char(text_[at_])) {
        all_digits = all_digits && is_digit(text_[at_]);
        ++at_;
      }
      // An empty segment counts as an empty identifier when the text ends there or a dot or the
      // stop byte follows. Any other byte is an unexpected character, so "1.2.3-a..b" fails as an
      // empty identifier at offset 8.
      if (at_ == segment) {
        if (at_ == text_.size() || text_[at_] == '.' || text_[at_] == stop) {
          return error(message::empty_identifier, what, at_);
        }
        return error(message::character, what, at_);
      }
      // Only segments made entirely of digits count as numbers, so "01" is refused in a
      // pre-release and "0a" is not.
      if (numeric_rule && all_digits && text_[segment] == '0' && at_ - segment > 1) {
        return error(message::leading_zero, what, segment);
      }
      // Any byte other than a dot ends the identifiers without an error, and parse decides whether
      // it starts the build part or is trailing text.
      if (at_ == text_.size() || text_[at_] != '.') break;
      ++at_;
    }
    return std::string(text_.substr(start, at_ - start));
  }

  bool take(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  [[nodiscard]] bool done() const { return at_ == text_.size(); }
  [[nodiscard]] std::size_t at() const { return at_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::expected<SemVer, SemVerError> SemVer::parse(std::string_view text) {
  if (text.empty()) return std::unexpected(SemVerError{std::string(message::empty), 0});
  Reader reader(text);
  SemVer version;
  // Pointers to the three fields let one loop fill all of them, with a "." required before the
  // second and third.
  std::uint64_t* numbers[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    // A missing dot is reported two ways: "1.2" ends early at offset 3, while "1.2x" has an
    // unexpected character at offset 3.
    if (i > 0 && !reader.take('.')) {
      if (reader.done()) return error(message::end_of_input, number_names[i], reader.at());
      return error(message::character, number_names[i], reader.at());
    }
    auto number = reader.number(number_names[i]);
    if (!number) return std::unexpected(std::move(number.error()));
    *numbers[i] = *number;
  }
  if (reader.take('-')) {
    // With '+' as the stop byte, an empty segment just before the build part is an empty
    // identifier, so "1.2.3-+b" fails at offset 6.
    auto pre = reader.identifiers(pre_release_name, '+', true);
    if (!pre) return std::unexpected(std::move(pre.error()));
    version.pre = std::move(*pre);
  }
  if (reader.take('+')) {
    auto build = reader.identifiers(build_name, '\0', false);
    if (!build) return std::unexpected(std::move(build.error()));
    version.build = std::move(*build);
  }
  if (!reader.done()) {
    // Names the last part that was read, so "1.2.3-a_b" reports an unexpected character after the
    // pre-release identifier at offset 7.
    const std::string_view after = !version.build.empty() ? build_name
                                   : !version.pre.empty() ? pre_release_name
                                                          : number_names[2];
    return error(message::trailing, after, reader.at());
  }
  return version;
}

std::string SemVer::to_string() const {
  std::string text = std::to_string(major) + '.' + std::to_string(minor) + '.' + std::to_string(patch);
  if (!pre.empty()) text.append("-").append(pre);
  if (!build.empty()) text.append("+").append(build);
  return text;
}

}  // namespace context
