#pragma once
// Percent-decoding of a request path into UTF-8 text.

#include <string>
#include <string_view>

namespace context::assets {

// Decodes every "%XY" with two hex digits (other "%" stay as they are), then replaces each
// maximal invalid UTF-8 sequence of the result with U+FFFD.
std::string percent_decode_lossy(std::string_view text);

}  // namespace context::assets
