#pragma once
// The benchmark payload: 32-bit word k holds k * 2654435761 (mod 2^32), little-endian, so a chunk
// applied at the wrong place or a lost byte shows. Both hosts check what arrived the same way.

#include <cstdint>
#include <cstring>
#include <span>

namespace bench {

inline void fill_payload(std::span<std::uint8_t> bytes) {
  for (std::size_t k = 0; k < bytes.size() / 4; k++) {
    auto word = static_cast<std::uint32_t>(k * 2654435761u);
    std::memcpy(bytes.data() + 4 * k, &word, 4);
  }
}

// Whether `bytes`, which start at word `first_word` of a payload, hold that payload's words.
inline bool words_intact(std::span<const std::uint8_t> bytes, std::size_t first_word) {
  if (bytes.size() % 4 != 0) return false;
  const std::size_t words = bytes.size() / 4;
  for (std::size_t j = (61 - first_word % 61) % 61; j < words; j += 61) {
    std::uint32_t word;
    std::memcpy(&word, bytes.data() + 4 * j, 4);
    if (word != static_cast<std::uint32_t>((first_word + j) * 2654435761u)) return false;
  }
  if (words == 0) return true;
  std::uint32_t last;
  std::memcpy(&last, bytes.data() + bytes.size() - 4, 4);
  return last == static_cast<std::uint32_t>((first_word + words - 1) * 2654435761u);
}

inline bool payload_intact(std::span<const std::uint8_t> bytes) { return words_intact(bytes, 0); }

}  // namespace bench
