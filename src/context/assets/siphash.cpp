/*
 * Implements SipHash with 128-bit output for any round counts, instantiated here for 1-3 and 2-4.
 * The message is absorbed eight bytes at a time, its tail and length fill one last word, and two
 * finalisation passes each fold the state into one half of the output.
 */
#include "context/assets/siphash.h"

#include <bit>
#include <cstddef>

namespace context::assets {
namespace {

struct State {
  std::uint64_t v0, v1, v2, v3;

  // One SipRound, the add-rotate-xor mixing used for both compression and finalisation.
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

// Reads eight bytes as a little-endian word whatever the host's byte order or alignment; bytes 01
// 02 … 08 give 0x0807060504030201.
std::uint64_t load_le64(const std::uint8_t* p) noexcept {
  std::uint64_t word = 0;
  for (int i = 7; i >= 0; --i) word = word << 8 | p[i];
  return word;
}

}  // namespace

template <int CompressionRounds, int FinalisationRounds>
SipHash128 siphash128(std::uint64_t key0, std::uint64_t key1, std::span<const std::uint8_t> message) noexcept {
  // The 128-bit variant differs from the 64-bit one only by the 0xee and 0xdd tweaks.
  State s{key0 ^ 0x736f6d6570736575ULL, key1 ^ 0x646f72616e646f6dULL ^ 0xee, key0 ^ 0x6c7967656e657261ULL,
          key1 ^ 0x7465646279746573ULL};
  const std::size_t length = message.size();
  const std::uint8_t* p = message.data();
  // Rounds the length down to a multiple of eight; 21 bytes give 16 bytes in two whole words and a
  // 5-byte tail.
  const std::size_t whole = length & ~std::size_t{7};
  for (std::size_t i = 0; i < whole; i += 8) {
    const std::uint64_t m = load_le64(p + i);
    s.v3 ^= m;
    s.rounds<CompressionRounds>();
    s.v0 ^= m;
  }
  // The last word carries the length's low byte at the top and the tail bytes below it, so
  // messages that differ only by trailing zero bytes still hash apart.
  std::uint64_t last = static_cast<std::uint64_t>(length & 0xff) << 56;
  for (std::size_t i = 0; i < (length & 7); ++i) last |= static_cast<std::uint64_t>(p[whole + i]) << (8 * i);
  s.v3 ^= last;
  s.rounds<CompressionRounds>();
  s.v0 ^= last;

  s.v2 ^= 0xee;
  s.rounds<FinalisationRounds>();
  const std::uint64_t first = s.fold();
  // The second half comes from running the finalisation again after a different tweak, this time
  // to v1.
  s.v1 ^= 0xdd;
  s.rounds<FinalisationRounds>();
  return {first, s.fold()};
}

// These match the extern declarations in the header; any other round counts will not link.
template SipHash128 siphash128<1, 3>(std::uint64_t, std::uint64_t, std::span<const std::uint8_t>) noexcept;
template SipHash128 siphash128<2, 4>(std::uint64_t, std::uint64_t, std::span<const std::uint8_t>) noexcept;

}  // namespace context::assets
