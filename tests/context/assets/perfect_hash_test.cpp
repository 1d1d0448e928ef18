// The lookup's multiplication-based remainder must equal the plain one the generator lays out with.

#include <gtest/gtest.h>

#include <random>

#include "context/assets/perfect_hash.h"

namespace {

using context::assets::FastModulo;

// The divisors cover 1, powers of two, small odd values and the 32-bit extremes. d + 1 wraps to 0
// when d is 0xffffffff, and the fixed seed keeps the random dividends repeatable.
TEST(FastModulo, EqualsTheRemainderForEveryKindOfDivisor) {
  std::mt19937 random(105);
  for (const std::uint32_t d : {1u, 2u, 3u, 5u, 7u, 105u, 524u, 65536u, 0x7fffffffu, 0x80000000u, 0xfffffffeu, 0xffffffffu}) {
    const FastModulo modulo(d);
    for (const std::uint32_t a : {0u, 1u, d - 1, d, d + 1, 0x7fffffffu, 0x80000000u, 0xfffffffeu, 0xffffffffu}) {
      EXPECT_EQ(modulo(a), a % d) << a << " % " << d;
    }
    for (int i = 0; i < 10000; ++i) {
      const std::uint32_t a = random();
      ASSERT_EQ(modulo(a), a % d) << a << " % " << d;
    }
  }
}

// The count is n / 5 rounded up: 524 / 5 = 104.8, so 105.
TEST(DisplacementCount, IsOnePairForEveryFiveEntriesOrPartOfFive) {
  EXPECT_EQ(context::assets::displacement_count_for(0), 0u);
  EXPECT_EQ(context::assets::displacement_count_for(1), 1u);
  EXPECT_EQ(context::assets::displacement_count_for(5), 1u);
  EXPECT_EQ(context::assets::displacement_count_for(6), 2u);
  EXPECT_EQ(context::assets::displacement_count_for(524), 105u);
}

}  // namespace
