// A full disk, on a 1 MiB tmpfs that the test mounts (as root) and unmounts.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "transaction_fixture.h"

namespace pdf_save_transaction {
namespace {

class FullDisk : public testing::TransactionFixture {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    if (mount("tmpfs", directory.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0755") != 0) {
      const int error = errno;
      // Root without the right to mount, as in a container, cannot make the full disk.
      if (error == EPERM || error == EACCES)
        GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << std::strerror(error);
      FAIL() << "mounting a tmpfs failed: " << std::strerror(error);
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) umount2(directory.c_str(), MNT_DETACH);
  }

  // Writes the page's way until the disk refuses; true when it ran out of space.
  static bool write_until_full(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string chunk(64 * 1024, 'F');
    bool full = false;
    for (int i = 0; i < 64 && !full; ++i) {
      const auto written = write(fd, chunk.data(), chunk.size());
      full = written < static_cast<ssize_t>(chunk.size()) && (written >= 0 || errno == ENOSPC);
    }
    close(fd);
    return full;
  }

 private:
  bool mounted_ = false;
};

TEST_F(FullDisk, AFailedWriteThenDiscardLeavesTheDestinationExactlyAsItWas) {
  const std::string original(200 * 1024, 'o');
  scratch::write_file(destination, original);
  const auto t = temporary("full");
  EXPECT_EQ(prepare(t), "ok");
  ASSERT_TRUE(write_until_full(t));
  EXPECT_EQ(discard(t), "ok");
  EXPECT_FALSE(scratch::exists(t));
  EXPECT_EQ(commit(t), "Unable to flush the temporary PDF file") << "a stray commit after the discard";
  EXPECT_EQ(scratch::read_file(destination), original);
}

TEST_F(FullDisk, PrepareFreesTheSpaceAnAbandonedTemporaryHeld) {
  scratch::write_file(destination, "original");
  ASSERT_TRUE(write_until_full(temporary("crashed")));
  const auto t = temporary("retry");
  EXPECT_EQ(prepare(t), "ok");
  write_exclusively(t, std::string(512 * 1024, 'n'));
  EXPECT_EQ(commit(t), "ok");
  EXPECT_EQ(scratch::read_file(destination), std::string(512 * 1024, 'n'));
  EXPECT_EQ(scratch::listing(directory), std::vector<std::string>{"report.pdf"});
}

}  // namespace
}  // namespace pdf_save_transaction
