#pragma once
// SipHash with 128-bit output, parameterised by its compression and finalisation round counts.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace context::assets {

struct SipHash128 {
  std::uint64_t first;   // bytes 0..7 of the output, little-endian
  std::uint64_t second;  // bytes 8..15
};

namespace siphash_detail {

struct State {
  std::uint64_t v0, v1, v2, v3;

  void round() noexcept {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  template <int Rounds>
  void rounds() noexcept {
    for (int i = 0; i < Rounds; ++i) round();
  }

  std::uint64_t fold() const noexcept { return v0 ^ v1 ^ v2 ^ v3; }
};

inline std::uint64_t load_le64(const std::uint8_t* p) noexcept {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

}  // namespace siphash_detail

// key0/key1: the 16 key bytes read as two little-endian words. Defined here so that a caller
// with a fixed key half folds it into the initial state.
template <int CompressionRounds, int FinalisationRounds>
inline SipHash128 siphash128(std::uint64_t key0, std::uint64_t key1, std::span<const std::uint8_t> message) noexcept {
  // The 128-bit variant differs from the 64-bit one only by the 0xee and 0xdd tweaks.
  using siphash_detail::load_le64;
  siphash_detail::State s{key0 ^ 0x736f6d6570736575ULL, key1 ^ 0x646f72616e646f6dULL ^ 0xee,
                          key0 ^ 0x6c7967656e657261ULL, key1 ^ 0x7465646279746573ULL};
  const std::size_t length = message.size();
  const std::uint8_t* p = message.data();
  const std::size_t whole = length & ~std::size_t{7};
  for (std::size_t i = 0; i < whole; i += 8) {
    const std::uint64_t m = load_le64(p + i);
    s.v3 ^= m;
    s.rounds<CompressionRounds>();
    s.v0 ^= m;
  }
  std::uint8_t tail[8] = {};
  if (length & 7) std::memcpy(tail, p + whole, length & 7);
  const std::uint64_t last = load_le64(tail) | static_cast<std::uint64_t>(length & 0xff) << 56;
  s.v3 ^= last;
  s.rounds<CompressionRounds>();
  s.v0 ^= last;

  s.v2 ^= 0xee;
  s.rounds<FinalisationRounds>();
  const std::uint64_t first = s.fold();
  s.v1 ^= 0xdd;
  s.rounds<FinalisationRounds>();
  return {first, s.fold()};
}

}  // namespace context::assets
