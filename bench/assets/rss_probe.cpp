// Prints the resident memory of a program that carries an embedded table and has checked it,
// before any asset is read. Built twice: with a 72 MB table and with an empty one.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>

#include "context/assets/asset_table.h"

extern "C" {
extern const std::uint8_t rss_probe_table_begin[];
extern const std::uint8_t rss_probe_table_end[];
}

int main() {
  const std::span<const std::uint8_t> blob(rss_probe_table_begin, rss_probe_table_end);
  const auto table = context::assets::AssetTable::from_blob(blob);
  if (!table) return 1;
  std::FILE* status = std::fopen("/proc/self/status", "r");
  char line[256];
  long rss_kb = -1;
  while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "VmRSS:", 6) == 0) rss_kb = std::strtol(line + 6, nullptr, 10);
  }
  if (status != nullptr) std::fclose(status);
  std::printf("%zu %zu %ld\n", table->size(), blob.size(), rss_kb);
  return rss_kb < 0;
}
