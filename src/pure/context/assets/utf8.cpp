#include "context/assets/utf8.h"

#include <cstdint>

namespace context::assets {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Length of the sequence a lead byte opens, and the range its second byte must fall in.
struct Lead {
  std::size_t length;
  std::uint8_t low, high;
};

Lead lead_of(std::uint8_t b) noexcept {
  if (b < 0x80) return {1, 0, 0};
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// Length of the valid sequence at bytes[i], or 0 with `end` set past its longest invalid prefix.
std::size_t valid_sequence_at(std::string_view bytes, std::size_t i, std::size_t& end) noexcept {
  const Lead lead = lead_of(static_cast<std::uint8_t>(bytes[i]));
  end = i + 1;
  if (lead.length <= 1) return lead.length;
  // A sequence stops at its first wrong byte, and that byte starts afresh.
  for (std::size_t k = 1; k < lead.length && end < bytes.size(); ++k, ++end) {
    const auto c = static_cast<std::uint8_t>(bytes[end]);
    if (c < (k == 1 ? lead.low : 0x80) || c > (k == 1 ? lead.high : 0xBF)) return 0;
  }
  return end - i == lead.length ? lead.length : 0;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) noexcept {
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t end = 0;
    const std::size_t length = valid_sequence_at(bytes, i, end);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::size_t complete_utf8_prefix(std::string_view bytes) noexcept {
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: its lead is further back
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? bytes.size() - back : bytes.size();
  }
  return bytes.size();
}

std::string replace_invalid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t end = 0;
    const std::size_t length = valid_sequence_at(bytes, i, end);
    if (length == 0) {
      out.append(replacement);
      i = end;
    } else {
      out.append(bytes.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace context::assets
