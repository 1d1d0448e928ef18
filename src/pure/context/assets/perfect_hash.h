#pragma once
// The index computation shared by the table's lookup and by the generator that lays the table out.
// All arithmetic is on unsigned 32-bit integers and wraps.

#include <cstdint>
#include <string_view>

#include "context/assets/siphash.h"

namespace context::assets {

struct KeyHashes {
  std::uint32_t g;  // upper half of the first output word: picks the displacement pair
  std::uint32_t a;  // lower half of the first word
  std::uint32_t b;  // lower half of the second word
};

// SipHash-1-3 of the key's bytes alone under the key (0, hash_key).
inline KeyHashes hash_asset_key(std::uint64_t hash_key, std::string_view key) noexcept {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(key.data());
  const SipHash128 h = siphash128<1, 3>(0, hash_key, {bytes, key.size()});
  return {static_cast<std::uint32_t>(h.first >> 32), static_cast<std::uint32_t>(h.first),
          static_cast<std::uint32_t>(h.second)};
}

constexpr std::uint32_t displaced_index(KeyHashes h, std::uint32_t pa, std::uint32_t pb, std::uint32_t entry_count) noexcept {
  return static_cast<std::uint32_t>(pb + h.a * pa + h.b) % entry_count;
}

// a % d for 32-bit a and d > 0 by two multiplications instead of a division, which dominates a
// lookup otherwise. Exact for every a (Lemire, Kaser and Kurz, "Faster remainder by direct computation").
class FastModulo {
 public:
  constexpr FastModulo() = default;
  constexpr explicit FastModulo(std::uint32_t d) noexcept : m_(~std::uint64_t{0} / d + 1), d_(d) {}
  constexpr std::uint32_t operator()(std::uint32_t a) const noexcept {
    const std::uint64_t low = m_ * a;
    return static_cast<std::uint32_t>((static_cast<unsigned __int128>(low) * d_) >> 64);
  }

 private:
  std::uint64_t m_ = 0;
  std::uint32_t d_ = 0;
};

// One displacement pair for every five entries or part of five.
constexpr std::uint32_t displacement_count_for(std::uint32_t entry_count) noexcept {
  return entry_count / 5 + (entry_count % 5 != 0 ? 1 : 0);
}

}  // namespace context::assets
