/*
 * Copies a byte answer into a new anonymous memory file, retrying writes that a signal
 * interrupted, and returns its descriptor or the errno of the first failing step; empty bytes give
 * an empty file.
 */
#include "bridge/memory_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace shell::bridge {

std::expected<FileDescriptor, int> memory_file(std::span<const std::uint8_t> bytes) {
  FileDescriptor fd(memfd_create("parchmint-answer", MFD_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(errno);
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t done = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return std::unexpected(errno);
    written += static_cast<std::size_t>(done);
  }
  return fd;
}

}  // namespace shell::bridge
