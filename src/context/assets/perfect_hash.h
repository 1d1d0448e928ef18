#pragma once
// The index computation shared by the table's lookup and by the generator that lays the table out.
// All arithmetic is on unsigned 32-bit integers and wraps.

#include <cstdint>
#include <string_view>

namespace context::assets {

struct KeyHashes {
  std::uint32_t g;  // upper half of the first output word: picks the displacement pair
  std::uint32_t a;  // lower half of the first word
  std::uint32_t b;  // lower half of the second word
};

// SipHash-1-3 of the key's bytes alone under the key (0, hash_key).
KeyHashes hash_asset_key(std::uint64_t hash_key, std::string_view key) noexcept;

constexpr std::uint32_t displaced_index(KeyHashes h, std::uint32_t pa, std::uint32_t pb, std::uint32_t entry_count) noexcept {
  return static_cast<std::uint32_t>(pb + h.a * pa + h.b) % entry_count;
}

// One displacement pair for every five entries or part of five.
constexpr std::uint32_t displacement_count_for(std::uint32_t entry_count) noexcept {
  return entry_count / 5 + (entry_count % 5 != 0 ? 1 : 0);
}

}  // namespace context::assets
