/*
 * Decodes the percent escapes of a request path byte by byte, then repairs the result into valid
 * UTF-8.
 */
#include "context/assets/percent_decode.h"

#include "context/assets/utf8.h"

namespace context::assets {
namespace {

int hex_value(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string percent_decode_lossy(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both hex digits must be present, so in "a%4" or "%zz" the "%" is kept as it is; "%2F" gives
    // "/".
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hex_value(text[i + 1]) << 4 | hex_value(text[i + 2])));
      i += 2;
    } else {
      bytes.push_back(text[i]);
    }
  }
  return replace_invalid_utf8(bytes);
}

}  // namespace context::assets
