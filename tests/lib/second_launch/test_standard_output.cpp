#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "second_launch/standard_output.h"

namespace app_lib {
namespace {

using shell::FileDescriptor;

struct Pipe {
  Pipe() {
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    reader = FileDescriptor(ends[0]);
    writer = FileDescriptor(ends[1]);
  }
  // Fills the pipe to the brim, so the next write to it waits for a reader.
  std::size_t fill() {
    const int flags = ::fcntl(writer.get(), F_GETFL);
    ::fcntl(writer.get(), F_SETFL, flags | O_NONBLOCK);
    const std::string chunk(4096, '.');
    std::size_t filled = 0;
    for (ssize_t n; (n = ::write(writer.get(), chunk.data(), chunk.size())) > 0;) filled += std::size_t(n);
    ::fcntl(writer.get(), F_SETFL, flags);
    return filled;
  }
  std::size_t capacity() const { return std::size_t(::fcntl(writer.get(), F_GETPIPE_SZ)); }
  std::size_t buffered() const {
    int bytes = 0;
    ::ioctl(reader.get(), FIONREAD, &bytes);
    return std::size_t(bytes);
  }
  std::string read_to_end() const {
    std::string received;
    char chunk[65536];
    for (ssize_t n; (n = ::read(reader.get(), chunk, sizeof chunk)) > 0;) received.append(chunk, std::size_t(n));
    return received;
  }
  FileDescriptor reader{-1};
  FileDescriptor writer{-1};
};

int writer_threads() {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    count += name == "stdout-writer";
  }
  return count;
}

bool eventually(auto condition) {
  for (int tries = 0; tries < 1000; ++tries) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::string group_of(std::size_t size, char letter) {
  std::string group(size - 1, letter);
  group += '\n';
  return group;
}

// Against a pipe nobody reads, offers return at once and the bounds decide which groups are
// kept, the one being written counted too; a kept group is written whole and in order once a
// reader comes, a dropped one not at all.
TEST(GroupWriter, OnAStuckPipeKeepsWholeGroupsUpToItsBoundsAndDropsTheRest) {
  struct Case {
    const char* what;
    GroupWriter::Limits beside_the_first;  // what the bounds leave beside the group in write()
    std::vector<std::size_t> sizes;
    std::vector<bool> kept;
  };
  const std::vector<Case> cases = {
      {"by count", {3, 1 << 20}, {10, 10, 10, 10, 10}, {true, true, true, false, false}},
      {"by bytes", {100, 1000}, {400, 400, 300, 200, 1}, {true, true, false, true, false}},
      {"a group over the byte bound alone", {100, 1000}, {1001, 1000}, {false, true}},
  };
  for (const auto& [what, beside, sizes, kept] : cases) {
    SCOPED_TRACE(what);
    Pipe pipe;
    const Pipe& reader = pipe;
    // Larger than the pipe holds and than one atomic write, so part of it goes in and fills it.
    const std::string first = group_of(pipe.capacity() + 8192, '0');
    std::string wanted;
    {
      GroupWriter writer(std::move(pipe.writer), {beside.groups + 1, beside.bytes + first.size()});
      ASSERT_TRUE(writer.offer(first));
      ASSERT_TRUE(eventually([&] { return reader.buffered() > 0; }));  // the writer is in write() with it
      for (std::size_t i = 0; i < sizes.size(); ++i) {
        const std::string group = group_of(sizes[i], static_cast<char>('a' + i));
        EXPECT_EQ(writer.offer(group), kept[i]) << "group " << i;
        if (kept[i]) wanted += group;
      }
    }
    const std::string received = pipe.read_to_end();
    EXPECT_TRUE(received.starts_with(first));
    EXPECT_EQ(received.substr(std::min(first.size(), received.size())), wanted);
  }
}

TEST(GroupWriter, TakesGroupsAgainOnceAReaderDrainedThePipe) {
  Pipe pipe;
  const std::size_t filled = pipe.fill();
  GroupWriter writer(std::move(pipe.writer), {2, 1 << 20});
  ASSERT_TRUE(writer.offer("one\n"));
  ASSERT_TRUE(writer.offer("two\n"));
  ASSERT_FALSE(writer.offer("dropped\n"));
  std::string received;
  char chunk[65536];
  while (received.size() < filled + 8) {
    const ssize_t n = ::read(pipe.reader.get(), chunk, sizeof chunk);
    ASSERT_GT(n, 0);
    received.append(chunk, std::size_t(n));
  }
  EXPECT_EQ(received.substr(filled), "one\ntwo\n");
  EXPECT_TRUE(eventually([&] { return writer.offer("three\n"); }));
}

// The process ends while its writer may sit in write() for good: letting go of the writer never
// waits for the thread, and a reader that goes away later ends the thread, not the process.
TEST(GroupWriter, LettingGoNeverWaitsAndAVanishedReaderEndsOnlyTheThread) {
  struct sigaction current {};
  ASSERT_EQ(sigaction(SIGPIPE, nullptr, &current), 0);
  ASSERT_EQ(current.sa_handler, SIG_DFL);  // a stray SIGPIPE would end this test program
  ASSERT_TRUE(eventually([] { return writer_threads() == 0; }));
  Pipe pipe;
  pipe.fill();
  {
    GroupWriter writer(std::move(pipe.writer), standard_output_limits);
    EXPECT_TRUE(writer.offer(group_of(100000, 'x')));
    EXPECT_TRUE(writer.offer("small\n"));
  }
  EXPECT_TRUE(eventually([] { return writer_threads() == 1; }));  // in write() for as long as nobody reads
  pipe.reader = FileDescriptor(-1);
  EXPECT_TRUE(eventually([] { return writer_threads() == 0; }));
  sigset_t pending;
  ASSERT_EQ(sigpending(&pending), 0);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

TEST(GroupWriter, GroupsFromManyThreadsArriveWholeAndInEachThreadsOrder) {
  Pipe pipe;
  std::string received;
  std::thread reader([&] { received = pipe.read_to_end(); });
  constexpr int writers = 8, groups = 40;
  {
    GroupWriter writer(std::move(pipe.writer), {writers * groups, std::size_t{16} << 20});
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
      threads.emplace_back([&writer, w] {
        // Groups larger than a pipe's atomic write, so the kernel alone would split them.
        for (int g = 0; g < groups; ++g) {
          const std::string line = std::string(1, static_cast<char>('a' + w)) + std::to_string(g) + std::string(3000, '.');
          EXPECT_TRUE(writer.offer(line + "\n" + line + "\n"));
        }
      });
    }
    for (auto& thread : threads) thread.join();
  }
  reader.join();  // the writer's thread closes the pipe once all is written
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = received.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(received.substr(at, end - at));
  }
  ASSERT_EQ(lines.size(), std::size_t(writers * groups * 2));
  std::vector<int> next(writers, 0);
  for (std::size_t i = 0; i < lines.size(); i += 2) {
    ASSERT_EQ(lines[i], lines[i + 1]) << "group " << i / 2 << " was interleaved";
    const int w = lines[i][0] - 'a';
    EXPECT_EQ(std::stoi(lines[i].substr(1)), next[std::size_t(w)]++);
  }
}

}  // namespace
}  // namespace app_lib
