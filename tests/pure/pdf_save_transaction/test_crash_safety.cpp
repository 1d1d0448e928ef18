// A child runs the page's loop of whole transactions on one destination and is killed with
// SIGKILL at random moments. After every kill the destination is one complete version, and the
// next prepare leaves no abandoned temporary behind.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <new>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "transaction_fixture.h"

namespace pdf_save_transaction {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int KILLS = 200;
constexpr auto TIME_LIMIT = std::chrono::minutes(4);

// Distinct sizes and bytes, each version's number in its first byte.
std::vector<std::string> make_versions() {
  std::vector<std::string> versions;
  for (int v = 0; v < 4; ++v) {
    std::string bytes((2 << 20) + v * 300 * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 31 + v * 97) >> 3);
    bytes[0] = static_cast<char>(v);
    versions.push_back(std::move(bytes));
  }
  return versions;
}

class CrashSafety : public testing::TransactionFixture {
 protected:
  // One whole transaction the way the page runs it; false on any failure.
  bool save(const std::string& token, const std::string& bytes) {
    const auto t = temporary(token);
    if (!prepare_pdf_save_transaction(app, destination, t)) return false;
    const int fd = open(t.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    for (std::size_t at = 0; at < bytes.size();) {
      const auto n = write(fd, bytes.data() + at, std::min<std::size_t>(256 * 1024, bytes.size() - at));
      if (n <= 0) return false;
      at += static_cast<std::size_t>(n);
    }
    if (close(fd) != 0) return false;
    return commit_pdf_save_transaction(app, destination, t).has_value();
  }

  [[noreturn]] void run_child(int first, std::atomic<int>& commits) {
    for (int i = first;; ++i) {
      if (!save(std::to_string(getpid()) + "-" + std::to_string(i), versions[i % versions.size()])) _exit(1);
      ++commits;
    }
  }

  const std::vector<std::string> versions = make_versions();
};

TEST_F(CrashSafety, TheDestinationIsAlwaysOneWholeVersion) {
  const auto started = Clock::now();
  ASSERT_TRUE(save("initial", versions[0]));
  const auto one_save = Clock::now() - started;

  // Children report their commits here, so the kill window can follow how fast they really
  // are (a forked child under a sanitizer and a busy machine is much slower than this process).
  void* shared = mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  const std::unique_ptr<void, decltype([](void* p) { munmap(p, sizeof(std::atomic<int>)); })> mapping(shared);
  auto& commits = *new (shared) std::atomic<int>(0);

  std::mt19937 random(20240607);
  // Kills land anywhere in a child's first save or two; the window widens while kills keep
  // landing before any commit.
  auto window = std::chrono::duration_cast<std::chrono::microseconds>(one_save) * 3 / 2;
  int kills_without_commit_in_a_row = 0;
  std::set<int> versions_seen;
  int kills_leaving_a_temporary = 0;
  for (int kill_number = 0; kill_number < KILLS; ++kill_number) {
    ASSERT_LT(Clock::now() - started, TIME_LIMIT) << "after " << kill_number << " kills";
    commits = 0;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) run_child(kill_number, commits);
    std::this_thread::sleep_for(std::chrono::microseconds(
        std::uniform_int_distribution<std::int64_t>(0, window.count())(random)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child's transaction failed on its own";
    kills_without_commit_in_a_row = commits > 0 ? 0 : kills_without_commit_in_a_row + 1;
    if (kills_without_commit_in_a_row == 10) {
      window *= 2;
      kills_without_commit_in_a_row = 0;
    }

    const auto content = scratch::read_file(destination);
    ASSERT_FALSE(content.empty());
    const int version = static_cast<unsigned char>(content[0]);
    ASSERT_LT(version, static_cast<int>(versions.size()));
    ASSERT_TRUE(content == versions[version]) << "torn destination after kill " << kill_number;
    versions_seen.insert(version);

    if (scratch::listing(directory).size() > 1) ++kills_leaving_a_temporary;
    const auto next = temporary("next-" + std::to_string(kill_number));
    ASSERT_EQ(prepare(next), "ok");
    ASSERT_EQ(scratch::listing(directory), std::vector<std::string>{"report.pdf"}) << "after kill " << kill_number;
  }
  RecordProperty("versions_seen", static_cast<int>(versions_seen.size()));
  RecordProperty("kills_leaving_a_temporary", kills_leaving_a_temporary);
  // Evidence that the kills hit both between and inside transactions.
  EXPECT_GT(versions_seen.size(), 1u);
  EXPECT_GT(kills_leaving_a_temporary, 0);
}

}  // namespace
}  // namespace pdf_save_transaction
