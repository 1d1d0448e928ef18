#pragma once
// Semantic versions as SemVer 2.0.0 writes them: MAJOR.MINOR.PATCH[-PRE][+BUILD], no leading zeros.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace context {

struct SemVerError {
  std::string description;
  std::size_t position = 0;  // byte offset where the text stopped being a version
  friend bool operator==(const SemVerError&, const SemVerError&) = default;
};

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre;    // dot-separated identifiers without the "-"; empty: none
  std::string build;  // dot-separated identifiers without the "+"; empty: none

  [[nodiscard]] static std::expected<SemVer, SemVerError> parse(std::string_view text);
  [[nodiscard]] std::string to_string() const;

  friend bool operator==(const SemVer&, const SemVer&) = default;
};

}  // namespace context
