/*
 * Runs jobs one at a time, in order, on a worker thread started by the first job, sleeping while
 * the deque is empty.
 */
#include "plugins/fs/disk_queue.h"

#include <utility>

namespace shell::fs {

DiskQueue::~DiskQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void DiskQueue::run(Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    if (!thread_.joinable()) thread_ = std::thread([this] { work(); });
  }
  wake_.notify_one();
}

void DiskQueue::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    // Stopping ends the loop only once the queue is drained, so the destructor finishes every job
    // first.
    if (jobs_.empty()) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    job = nullptr;  // what the job held goes before the next one starts
    lock.lock();
  }
}

}  // namespace shell::fs
