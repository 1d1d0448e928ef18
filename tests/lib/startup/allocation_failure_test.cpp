// Linked with the program's allocation functions: a failed allocation reports its size and aborts.

#include <csignal>
#include <cstdint>
#include <new>

#include <gtest/gtest.h>

namespace {

constexpr std::size_t huge = std::size_t{1} << 62;

// Kept in a volatile so no optimiser may drop the allocation.
void* volatile kept = nullptr;

TEST(AllocationFailureDeathTest, ReportsTheSizeAndAborts) {
  EXPECT_EXIT(kept = ::operator new(huge), ::testing::KilledBySignal(SIGABRT),
              "(^|\n)memory allocation of 4611686018427387904 bytes failed\n$");
  EXPECT_EXIT(kept = ::operator new[](huge + 1), ::testing::KilledBySignal(SIGABRT),
              "(^|\n)memory allocation of 4611686018427387905 bytes failed\n$");
  EXPECT_EXIT(kept = ::operator new(huge, std::align_val_t{64}),
              ::testing::KilledBySignal(SIGABRT), "(^|\n)memory allocation of 4611686018427387904 bytes failed\n$");
}

TEST(AllocationFailure, NothrowFormsStillReturnNull) {
  EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
  void* small = ::operator new(64);
  EXPECT_NE(small, nullptr);
  ::operator delete(small);
  void* aligned = ::operator new(64, std::align_val_t{256});
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 256, 0u);
  ::operator delete(aligned, std::align_val_t{256});
}

}  // namespace
