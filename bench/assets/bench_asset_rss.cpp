// Resident memory of a binary carrying a 72 MB asset table against the same binary with an empty
// table, both measured before any asset is read (goal: less than 2 MB apart).

#include <cstdio>
#include <string>

namespace {

struct Probe {
  std::size_t entries = 0, blob_bytes = 0;
  long rss_kb = -1;
};

Probe run(const char* program) {
  Probe p;
  std::FILE* pipe = ::popen(program, "r");
  if (pipe == nullptr || std::fscanf(pipe, "%zu %zu %ld", &p.entries, &p.blob_bytes, &p.rss_kb) != 3) p.rss_kb = -1;
  if (pipe != nullptr) ::pclose(pipe);
  return p;
}

}  // namespace

int main() {
  Probe full{}, empty{};
  // The smallest of several runs, so a stray page fault of the loader does not count.
  for (int i = 0; i < 5; ++i) {
    const Probe f = run(RSS_PROBE_FULL), e = run(RSS_PROBE_EMPTY);
    if (f.rss_kb < 0 || e.rss_kb < 0) return std::fprintf(stderr, "a probe failed\n"), 1;
    if (i == 0 || f.rss_kb < full.rss_kb) full = f;
    if (i == 0 || e.rss_kb < empty.rss_kb) empty = e;
  }
  std::printf("table of %zu entries, %zu bytes: resident %ld KiB; empty table: %ld KiB; difference %ld KiB\n",
              full.entries, full.blob_bytes, full.rss_kb, empty.rss_kb, full.rss_kb - empty.rss_kb);
  return 0;
}
