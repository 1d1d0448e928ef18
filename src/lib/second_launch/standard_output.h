#pragma once
// Writing groups of lines from threads that must never wait for the reader: the bus thread of
// the hand-over, and the exit that follows it.

#include <cstddef>
#include <memory>
#include <string>

#include "file_descriptor.h"

namespace app_lib {

// A bounded queue of whole groups, written in order to one descriptor by a thread of its own.
// Offering never waits on the descriptor: a group that does not fit is dropped whole, so the
// reader sees complete groups only, the last one before an exit aside. The writer thread is
// never joined: it may sit in write() for good on a pipe nobody reads. SIGPIPE is blocked on
// it, so a reader that went away ends nothing.
class GroupWriter {
 public:
  struct Limits {
    std::size_t groups;  // held at once, the one being written included
    std::size_t bytes;   // likewise; a larger group is never taken
  };

  GroupWriter(shell::FileDescriptor output, Limits limits);
  // Takes no more groups. Those held are still written, then the thread closes the descriptor
  // and ends; nothing waits for that.
  ~GroupWriter();
  GroupWriter(const GroupWriter&) = delete;
  GroupWriter& operator=(const GroupWriter&) = delete;

  // False when the group was dropped.
  bool offer(std::string group);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

// Room for many hand-overs' lines, and for the lines of any launch the system can start with
// printable arguments: it accepts no argument list over 6 MiB, and the lines take about twice that.
inline constexpr GroupWriter::Limits standard_output_limits{256, std::size_t{16} << 20};

// Offers the group to the process's one writer to standard output, made on first use over a
// duplicate of descriptor 1. False when dropped, or when there is no standard output.
bool write_standard_output(std::string group);

}  // namespace app_lib
