// folder_swapper <a> <b>: exchanges the two names as fast as it can, the way a hostile local
// program would race the host, until SIGTERM; then prints how many swaps it made.

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>

#include <atomic>
#include <cstdio>

namespace {
std::atomic<bool> stopping{false};
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: folder_swapper <a> <b>\n");
    return 2;
  }
  struct sigaction stop {};
  stop.sa_handler = [](int) { stopping = true; };
  sigaction(SIGTERM, &stop, nullptr);
  long swaps = 0;
  while (!stopping) {
    if (renameat2(AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_EXCHANGE) == 0) ++swaps;
  }
  // An even count leaves the names as they were found.
  if (swaps % 2 == 1 && renameat2(AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_EXCHANGE) == 0) ++swaps;
  std::printf("%ld\n", swaps);
  return 0;
}
