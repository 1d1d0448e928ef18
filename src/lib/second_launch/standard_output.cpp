#include "second_launch/standard_output.h"

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

namespace app_lib {

namespace {

// The allocator keeps freed blocks of this size for later unless told to give them back.
constexpr std::size_t large_group = std::size_t{1} << 20;

void write_all(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return;  // a reader that went away or a full disk: the rest of this group is lost
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

struct GroupWriter::Shared {
  Shared(shell::FileDescriptor output, Limits limits) : output(std::move(output)), limits(limits) {}

  const shell::FileDescriptor output;
  const Limits limits;
  bool running = false;  // set once, before any offer
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::string> waiting;
  std::size_t held_groups = 0;
  std::size_t held_bytes = 0;
  bool closing = false;
};

GroupWriter::GroupWriter(shell::FileDescriptor output, Limits limits)
    : shared_(std::make_shared<Shared>(std::move(output), limits)) {
  if (shared_->output.get() < 0) return;
  // The thread holds the shared state, so whichever of it and this writer ends last frees it.
  auto body = [shared = shared_] {
    pthread_setname_np(pthread_self(), "stdout-writer");
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    std::unique_lock lock(shared->mutex);
    for (;;) {
      shared->wake.wait(lock, [&] { return !shared->waiting.empty() || shared->closing; });
      if (shared->waiting.empty()) return;
      std::string group = std::move(shared->waiting.front());
      shared->waiting.pop_front();
      lock.unlock();
      write_all(shared->output.get(), group);
      const std::size_t size = group.size();
      std::string().swap(group);
      if (size >= large_group) malloc_trim(0);
      lock.lock();
      --shared->held_groups;
      shared->held_bytes -= size;
    }
  };
  try {
    std::thread(std::move(body)).detach();
    shared_->running = true;
  } catch (const std::system_error&) {
    // No thread to write with: every group is dropped.
  }
}

GroupWriter::~GroupWriter() {
  {
    std::lock_guard guard(shared_->mutex);
    shared_->closing = true;
  }
  shared_->wake.notify_one();
}

bool GroupWriter::offer(std::string group) {
  if (!shared_->running) return false;
  {
    std::lock_guard guard(shared_->mutex);
    const Limits& limits = shared_->limits;
    if (shared_->held_groups >= limits.groups || group.size() > limits.bytes - shared_->held_bytes) return false;
    ++shared_->held_groups;
    shared_->held_bytes += group.size();
    shared_->waiting.push_back(std::move(group));
  }
  shared_->wake.notify_one();
  return true;
}

bool write_standard_output(std::string group) {
  // Never destroyed: its thread may still sit in write() when the process ends.
  static GroupWriter* const writer =
      new GroupWriter(shell::FileDescriptor(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0)), standard_output_limits);
  return writer->offer(std::move(group));
}

}  // namespace app_lib
