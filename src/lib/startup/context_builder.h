#pragma once
// The context builder: one routine over fixed data, delivering the whole context or nothing.

#include <expected>
#include <source_location>
#include <string>
#include <string_view>

#include "context/application_context.h"

namespace context {

// The fixed texts the builder parses into typed values.
struct FixedTexts {
  std::string_view dev_url;         // a URL
  std::string_view version;         // a semantic version
  std::string_view window_pattern;  // a glob pattern, the window label of every grant
};

inline constexpr std::string_view builtin_window_pattern = "main";
inline constexpr FixedTexts builtin_texts{builtin_dev_url, builtin_version, builtin_window_pattern};

// A fixed text that did not parse: the parser's description and where the build was called from.
struct BuildFailure {
  std::string description;
  std::source_location where;
  // "unexpected error result: <description>, at <file>:<line>:<column>"
  [[nodiscard]] std::string report() const;
};

// The builder core over any fixed texts; the product runs it only with `builtin_texts`.
[[nodiscard]] std::expected<ApplicationContext, BuildFailure> build_application_context_from(
    const FixedTexts& texts, std::source_location where = std::source_location::current());

[[nodiscard]] std::expected<ApplicationContext, BuildFailure> build_application_context(
    std::source_location where = std::source_location::current());

}  // namespace context
