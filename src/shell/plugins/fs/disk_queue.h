#pragma once
// Runs the fs commands' disk work on a thread of its own, one job after another in the order they
// were handed over: the page's thread never waits for the disk, and writes the page made in order
// land in that order. The thread starts with the first job.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace shell::fs {

class DiskQueue {
 public:
  using Job = std::move_only_function<void()>;

  DiskQueue() = default;
  DiskQueue(const DiskQueue&) = delete;
  DiskQueue& operator=(const DiskQueue&) = delete;
  // Finishes every job handed over, then stops the thread.
  ~DiskQueue();

  void run(Job job);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace shell::fs
