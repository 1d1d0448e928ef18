#pragma once
// SipHash with 128-bit output, parameterised by its compression and finalisation round counts.

#include <cstdint>
#include <span>

namespace context::assets {

struct SipHash128 {
  std::uint64_t first;   // bytes 0..7 of the output, little-endian
  std::uint64_t second;  // bytes 8..15
};

// key0/key1: the 16 key bytes read as two little-endian words.
template <int CompressionRounds, int FinalisationRounds>
SipHash128 siphash128(std::uint64_t key0, std::uint64_t key1, std::span<const std::uint8_t> message) noexcept;

extern template SipHash128 siphash128<1, 3>(std::uint64_t, std::uint64_t, std::span<const std::uint8_t>) noexcept;
extern template SipHash128 siphash128<2, 4>(std::uint64_t, std::uint64_t, std::span<const std::uint8_t>) noexcept;

}  // namespace context::assets
