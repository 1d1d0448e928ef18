/*
 * Checks flush_behind, which counts unflushed bytes on an open file and flushes once
 * flush_behind_bytes have built up. A failed flush comes back as the write's own error. A pipe
 * refuses the flush, which makes the moment of flushing visible. A regular file shows the counter
 * reset to zero.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "plugins/fs/file_operations.h"

namespace shell::fs {
namespace {

// A pipe cannot be flushed (the system answers EINVAL), so it shows exactly when a flush happens.
OpenFile pipe_handle() {
  int ends[2];
  EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
  // The read end is closed at once, because only the write end's descriptor is needed for the
  // flush to be tried on.
  close(ends[0]);
  return OpenFile{FileDescriptor(ends[1]), true};
}

TEST(FlushBehind, FlushesOncePerStretchAndAFailedFlushFailsTheWrite) {
  OpenFile file = pipe_handle();
  // flush_behind_bytes - 1 and then 1 reach the stretch exactly, so the second call is the one
  // that flushes.
  EXPECT_TRUE(flush_behind(file, flush_behind_bytes - 1, "big.pdf")) << "short of a stretch: no flush";
  const auto failed = flush_behind(file, 1, "big.pdf");
  ASSERT_FALSE(failed) << "the flush's failure must reach the write: a later fsync would not see it";
  EXPECT_EQ(failed.error(), "Unable to write big.pdf: Invalid argument");
  EXPECT_TRUE(flush_behind(file, flush_behind_bytes / 2, "big.pdf")) << "the next stretch starts after the flush";

  char name[] = "/tmp/flush-behind-XXXXXX";
  OpenFile regular{FileDescriptor(mkstemp(name)), true};
  // Unlinking right away keeps the open descriptor usable and leaves nothing on disk to clean up.
  unlink(name);
  ASSERT_GE(regular.fd.get(), 0);
  ASSERT_EQ(write(regular.fd.get(), "%PDF", 4), 4);
  EXPECT_TRUE(flush_behind(regular, flush_behind_bytes, name));
  EXPECT_EQ(regular.unflushed, 0u);
}

}  // namespace
}  // namespace shell::fs
