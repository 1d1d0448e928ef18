#pragma once
// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).

#include <string>
#include <string_view>

namespace context::assets {

bool is_valid_utf8(std::string_view bytes) noexcept;

// The length of `bytes` without a multi-byte character cut short at its end, for text that is
// checked piece by piece: what is left over goes in front of the next piece.
std::size_t complete_utf8_prefix(std::string_view bytes) noexcept;

// Replaces each maximal invalid subsequence with U+FFFD, as web decoders do.
std::string replace_invalid_utf8(std::string_view bytes);

}  // namespace context::assets
