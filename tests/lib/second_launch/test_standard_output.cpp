#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "second_launch/standard_output.h"

namespace app_lib {
namespace {

// Puts a pipe's write end in place of standard output for the test's lifetime.
class PipedStdout {
 public:
  PipedStdout() {
    EXPECT_EQ(::pipe(ends_), 0);
    saved_ = ::dup(STDOUT_FILENO);
    ::dup2(ends_[1], STDOUT_FILENO);
    ::close(ends_[1]);
  }
  ~PipedStdout() {
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    if (ends_[0] >= 0) ::close(ends_[0]);
  }
  void close_reader() { ::close(std::exchange(ends_[0], -1)); }
  void restore_stdout() { ::dup2(saved_, STDOUT_FILENO); }
  int reader() const { return ends_[0]; }

 private:
  int ends_[2] = {-1, -1};
  int saved_ = -1;
};

TEST(StandardOutput, AClosedReaderNeitherEndsTheProcessNorLeavesASignal) {
  // The default disposition, under which a stray SIGPIPE would end this test program.
  struct sigaction current {};
  ASSERT_EQ(sigaction(SIGPIPE, nullptr, &current), 0);
  ASSERT_EQ(current.sa_handler, SIG_DFL);
  PipedStdout piped;
  piped.close_reader();
  write_standard_output("nobody reads this\n");
  write_standard_output(std::string(100000, 'x'));
  sigset_t pending;
  ASSERT_EQ(sigpending(&pending), 0);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));
  sigset_t mask;
  ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &mask), 0);
  EXPECT_FALSE(sigismember(&mask, SIGPIPE));
}

TEST(StandardOutput, GroupsFromManyThreadsArriveWhole) {
  PipedStdout piped;
  std::string received;
  std::thread reader([&] {
    char chunk[4096];
    ssize_t got = 0;
    while ((got = ::read(piped.reader(), chunk, sizeof chunk)) > 0) received.append(chunk, static_cast<std::size_t>(got));
  });
  constexpr int writers = 8, groups = 40;
  std::vector<std::thread> threads;
  for (int w = 0; w < writers; ++w) {
    threads.emplace_back([w] {
      // Groups larger than a pipe's atomic write, so the kernel alone would split them.
      for (int g = 0; g < groups; ++g) {
        const std::string line(std::size_t(3000 + 97 * g), static_cast<char>('a' + w));
        write_standard_output(line + "\n" + line + "\n");
      }
    });
  }
  for (auto& thread : threads) thread.join();
  piped.restore_stdout();  // the last write end closes: the reader sees the end
  reader.join();
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = received.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(received.substr(at, end - at));
  }
  ASSERT_EQ(lines.size(), std::size_t(writers * groups * 2));
  for (std::size_t i = 0; i < lines.size(); i += 2) {
    ASSERT_EQ(lines[i], lines[i + 1]) << "group " << i / 2 << " was interleaved";
    EXPECT_EQ(lines[i].find_first_not_of(lines[i][0]), std::string::npos);
  }
}

}  // namespace
}  // namespace app_lib
