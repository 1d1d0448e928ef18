/*
 * Tests that memory_file turns a byte vector into a descriptor holding exactly those bytes, with
 * close-on-exec set, for empty, one-byte and multi-megabyte input.
 */
#include "bridge/memory_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// pread reads from offset 0, so the descriptor's position is irrelevant. The extra room lets any
// surplus bytes show up as a size mismatch.
std::vector<std::uint8_t> read_back(int fd, std::size_t room) {
  std::vector<std::uint8_t> bytes(room);
  ssize_t got = pread(fd, bytes.data(), bytes.size(), 0);
  bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return bytes;
}

TEST(MemoryFile, HoldsExactlyTheBytesAndStaysOutOfChildPrograms) {
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{3 * 1024 * 1024 + 5}}) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
    auto file = shell::bridge::memory_file(bytes);
    ASSERT_TRUE(file) << size;
    EXPECT_EQ(read_back(file->get(), size + 16), bytes) << size;
    EXPECT_TRUE(fcntl(file->get(), F_GETFD) & FD_CLOEXEC);
  }
}

}  // namespace
