// bench_save_transaction [directory]: the save transaction's two costs that the user waits for.
//
//  1. The recovery scan of prepare in a directory of 100,000 unrelated entries plus 64 abandoned
//     temporaries, in entries per second (goal: at least 2 million).
//  2. Writing a 256 MiB temporary with write(2) and committing it, against
//     `dd bs=1M conv=fsync` of the same size on the same disk, as dd's time over ours
//     (goal: at least 0.9).
//
// The directory (default: $TMPDIR or /tmp) decides the disk; the benchmark works in a fresh
// directory below it and removes it afterwards.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fs_scope/runtime_scope.h"
#include "pdf_save_transaction/commands.h"
#include "pdf_save_transaction/held_folder.h"
#include "pdf_save_transaction/recovery.h"
#include "pdf_save_transaction/transaction_paths.h"

// Passed to posix_spawnp, so dd inherits this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace pdf_save_transaction;

// 100,000 unrelated files sit beside the temporaries the scan must remove.
constexpr int UNRELATED_ENTRIES = 100'000;
constexpr int SCAN_ROUNDS = 9;
// 256 MiB is 268,435,456 bytes, written in 1 MiB chunks. That makes 256 writes, and the same 256
// becomes dd's count.
constexpr std::size_t WRITE_SIZE = 256u << 20;
constexpr std::size_t WRITE_CHUNK = 1u << 20;
constexpr int WRITE_ROUNDS = 7;

// Exits without removing the work directory.
[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "bench_save_transaction: %s\n", what.c_str());
  std::exit(1);
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Takes the vector by value, so the caller's order is kept. Its rounds give 9 or 7 values, and
// index size/2 picks the middle one.
double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

// Creates an empty file, or opens an existing one without truncating it.
void touch(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) fail("cannot create " + path);
  close(fd);
}

// The 100,000 unrelated files are created once. Each round then adds a fresh set of temporaries
// that the scan is expected to remove.
void recovery_scan(const fs::path& work) {
  const auto directory = work / "scan";
  fs::create_directory(directory);
  const std::string destination = directory / "report.pdf";
  char name[32];
  for (int i = 0; i < UNRELATED_ENTRIES; ++i) {
    std::snprintf(name, sizeof name, "page-%06d.pdf", i);
    touch(directory / name);
  }
  // The destination itself is never created; only the folder is scanned.
  const auto paths = validated_transaction_paths(destination, directory / ".report.pdf.parchmint-current.tmp");
  if (!paths) fail("the benchmark's own paths do not validate");

  std::vector<double> rates;
  for (int round = 0; round < SCAN_ROUNDS; ++round) {
    // Names carry the round and index, such as round 2, index 5, so no round reuses an earlier
    // round's names.
    for (int i = 0; i < static_cast<int>(ABANDONED_REMOVAL_LIMIT); ++i) {
      std::snprintf(name, sizeof name, ".report.pdf.parchmint-r%di%d.tmp", round, i);
      touch(directory / name);
    }
    // The timed span covers holding the folder as well as the scan.
    const auto start = Clock::now();
    const auto folder = hold_folder(*paths);
    if (!folder || !recover_abandoned_transactions(*paths, folder->fd())) fail("the recovery scan failed");
    const double elapsed = seconds_since(start);
    // The rate counts every entry seen, unrelated files plus planted temporaries, divided by the
    // round's time.
    rates.push_back((UNRELATED_ENTRIES + ABANDONED_REMOVAL_LIMIT) / elapsed);
  }
  // After all rounds exactly the 100,000 unrelated files must remain. Any leftover temporary or
  // any removed unrelated file changes that count.
  if (static_cast<int>(std::distance(fs::directory_iterator(directory), fs::directory_iterator())) != UNRELATED_ENTRIES) {
    fail("the scan left temporaries behind or removed other entries");
  }
  std::printf("recovery scan: %d unrelated entries + %zu temporaries, median %.2f million entries/s, best %.2f"
              " (goal >= 2.00; %d rounds, warm directory cache)\n",
              UNRELATED_ENTRIES, ABANDONED_REMOVAL_LIMIT, median(rates) / 1e6, *std::ranges::max_element(rates) / 1e6,
              SCAN_ROUNDS);
}

// The clock starts after prepare, so the time covers creating, writing and closing the temporary
// plus the commit.
double write_and_commit(const shell::AppHandle& app, const std::string& destination, const std::string& temporary) {
  if (!prepare_pdf_save_transaction(app, destination, temporary)) fail("prepare failed");
  // The chunk is allocated once and reused by every round.
  static const std::vector<char> chunk(WRITE_CHUNK, '\0');  // the same bytes dd reads from /dev/zero
  const auto start = Clock::now();
  // O_EXCL means the temporary must not exist yet, which is why each round passes a new name.
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) fail("cannot create the temporary");
  for (std::size_t written = 0; written < WRITE_SIZE;) {
    // Short writes are handled by advancing only by the n bytes actually written.
    const auto n = write(fd, chunk.data(), std::min(chunk.size(), WRITE_SIZE - written));
    if (n <= 0) fail("write failed");
    written += static_cast<std::size_t>(n);
  }
  if (close(fd) != 0) fail("close failed");
  if (!commit_pdf_save_transaction(app, destination, temporary)) fail("commit failed");
  return seconds_since(start);
}

// The time includes starting the dd process and waiting for it, with conv=fsync flushing its file
// before dd exits.
double dd(const std::string& output) {
  std::string of = "of=" + output;
  // 268,435,456 / 1,048,576 = 256 blocks of 1M.
  std::string count = "count=" + std::to_string(WRITE_SIZE / WRITE_CHUNK);
  std::vector<char*> argv = {const_cast<char*>("dd"), const_cast<char*>("if=/dev/zero"), of.data(),
                             const_cast<char*>("bs=1M"), count.data(), const_cast<char*>("conv=fsync"),
                             const_cast<char*>("status=none"), nullptr};
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "dd", nullptr, nullptr, argv.data(), environ) != 0) fail("cannot start dd");
  int status = 0;
  waitpid(pid, &status, 0);
  const double elapsed = seconds_since(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("dd failed");
  return elapsed;
}

void write_against_dd(const fs::path& work) {
  const auto directory = work / "write";
  fs::create_directory(directory);
  const std::string destination = directory / "big.pdf";
  const std::string dd_output = directory / "dd.out";
  shell::AppHandle app;
  // The app gets a scope that allows only the destination file.
  app.fs_scope = std::make_shared<shell::fs::RuntimeScope>();
  if (!app.fs_scope->allow_file(destination)) fail("cannot allow the destination");

  std::vector<double> ours, theirs, ratios;
  for (int round = 0; round < WRITE_ROUNDS; ++round) {
    // Both write into fresh files: freeing the previous run's blocks is nobody's cost here.
    // The order alternates so that neither side always meets the disk's state after the other.
    fs::remove(destination);
    fs::remove(dd_output);
    const auto temporary = directory / (".big.pdf.parchmint-r" + std::to_string(round) + ".tmp");
    double our_time = 0, dd_time = 0;
    for (int side = 0; side < 2; ++side) {
      // Flushing dirty pages before each side keeps one run's writeback out of the other's timing.
      sync();
      // In round 0 ours goes first and then dd; in round 1 dd goes first; and so on alternately.
      if ((side + round) % 2 == 0) {
        our_time = write_and_commit(app, destination, temporary);
      } else {
        dd_time = dd(dd_output);
      }
    }
    ours.push_back(our_time);
    theirs.push_back(dd_time);
    // A ratio above 1 means our write and commit finished faster than dd.
    ratios.push_back(dd_time / our_time);
  }
  const double mib = static_cast<double>(WRITE_SIZE >> 20);
  std::printf("256 MiB write+commit: median %.3f s (%.0f MiB/s); dd bs=1M conv=fsync: median %.3f s (%.0f MiB/s)\n",
              median(ours), mib / median(ours), median(theirs), mib / median(theirs));
  std::printf("ratio dd time / write+commit time: median %.3f, per round", median(ratios));
  for (const double ratio : ratios) std::printf(" %.3f", ratio);
  std::printf(" (goal >= 0.90)\n");
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
  std::string pattern = (base / "parchmint-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) fail("cannot create a directory in " + base.string());
  // Resolving the fresh directory with canonical makes every path built from it absolute and free
  // of symlinks.
  const fs::path work = fs::canonical(pattern);
  recovery_scan(work);
  write_against_dd(work);
  // Removal happens only on success; fail exits earlier and leaves the directory behind.
  fs::remove_all(work);
  return 0;
}
