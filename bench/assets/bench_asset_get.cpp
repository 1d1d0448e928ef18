// Serving every asset of a 100 MB tree through AssetTable::get, against BrotliDecoderDecompress of the
// same streams into buffers of the exact size; prints both rates and their ratio (goal: at least 0.95).
// Also prints how long the generator took over that tree at quality 11.

#include <brotli/decode.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "generated_table.h"
#include "synthetic_tree.h"

namespace {

using clock_type = std::chrono::steady_clock;

// Converts the steady-clock time elapsed since start into a count of seconds as a double.
double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

}  // namespace

int main() {
  constexpr std::size_t tree_bytes = 100'000'000;
  const auto files = assets_bench::synthetic_tree(tree_bytes, assets_bench::Contents::realistic);
  std::size_t raw_total = 0;
  for (const auto& [key, bytes] : files) raw_total += bytes.size();
  assets_bench::GeneratedTable generated;
  assets_bench::generate_table(files, 11, generated);
  const auto& table = generated.table;
  std::printf("tree: %zu files, %zu bytes, stored as %zu bytes; generated at quality 11 in %.1f s\n", files.size(),
              raw_total, generated.blob.size(), generated.generation_time.count());

  // Keys and sizes are both collected in the table's iteration order, so sizes[i] belongs to the
  // i-th entry. The raw loop below walks the table again in that same order and relies on this to
  // size each buffer exactly.
  std::vector<std::string_view> keys;
  std::vector<std::size_t> sizes;
  for (const auto entry : table) {
    keys.push_back(entry.key);
    sizes.push_back(files.at(std::string(entry.key)).size());
  }

  // Each side keeps its best of five rounds. The seeds of 1e9 seconds lose to any real
  // measurement.
  double best_get = 1e9, best_raw = 1e9;
  std::size_t checksum = 0;
  for (int round = 0; round < 5; ++round) {
    auto start = clock_type::now();
    for (const auto key : keys) {
      const auto bytes = table.get(key);
      // The comma expression prints the failing key and then makes main return 1.
      if (!bytes) return std::fprintf(stderr, "get failed for %.*s\n", static_cast<int>(key.size()), key.data()), 1;
      checksum += bytes->size();
    }
    best_get = std::min(best_get, seconds_since(start));

    start = clock_type::now();
    std::size_t i = 0;
    for (const auto entry : table) {
      std::size_t size = sizes[i++];
      // An empty asset still gets a one-byte allocation, while size stays 0, so the decoder is
      // told the true capacity.
      std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[size == 0 ? 1 : size]);
      // The size argument is in and out: it passes in the buffer's capacity and comes back as the
      // decoded length, which is then added to the checksum.
      if (BrotliDecoderDecompress(entry.stream.size(), entry.stream.data(), &size, out.get()) !=
          BROTLI_DECODER_RESULT_SUCCESS) {
        return std::fprintf(stderr, "raw decode failed\n"), 1;
      }
      checksum += size;
    }
    best_raw = std::min(best_raw, seconds_since(start));
  }
  // Each of the five rounds adds raw_total once from get and once from the raw decode, so the sum
  // must be exactly 10 × raw_total, for example 1,000,000,000 for a 100,000,000-byte tree.
  if (checksum != 10 * raw_total) return std::fprintf(stderr, "decoded sizes differ\n"), 1;
  const double mb = static_cast<double>(raw_total) / 1e6;
  std::printf("get: %.3f s for all assets (%.0f MB/s); raw BrotliDecoderDecompress: %.3f s (%.0f MB/s); ratio %.3f\n",
              best_get, mb / best_get, best_raw, mb / best_raw, best_raw / best_get);
  return 0;
}
