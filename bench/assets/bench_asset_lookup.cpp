// Lookups per second over a table of the application's shape, and the allocations they make.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "generated_table.h"
#include "synthetic_tree.h"

namespace {

// This counter is bumped by the replaced operator new below. Relaxed ordering suffices because
// only totals are compared.
std::atomic<std::size_t> allocations{0};

}  // namespace

// This replaces the global operator new, so every allocation in the process is counted, the
// benchmark library's included. A zero-byte request asks malloc for one byte so that success
// always yields a non-null pointer; a null result throws std::bad_alloc.
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Both deletes pair with the malloc above.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct Fixture {
  assets_bench::GeneratedTable generated;
  std::vector<std::string> keys;
  std::vector<std::string> missing;

  // The fixture uses a 2,000,000-byte tree generated at quality 1. Each missing key is a present
  // key with "x" appended.
  Fixture() {
    const auto files = assets_bench::synthetic_tree(2'000'000, assets_bench::Contents::realistic);
    assets_bench::generate_table(files, 1, generated);
    for (const auto& [key, bytes] : files) {
      keys.push_back(key);
      missing.push_back(key + "x");
    }
  }
};

const Fixture& fixture() {
  // A function-local static is built once, on first use, and shared by both benchmarks.
  static const Fixture f;
  return f;
}

void run_lookups(benchmark::State& state, const std::vector<std::string>& keys) {
  const auto& table = fixture().generated.table;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(table.find(keys[i]));
    // Lookups cycle through the keys round-robin, wrapping to the first after the last.
    if (++i == keys.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  // Counted over one pass of its own, away from the benchmark loop's bookkeeping.
  const std::size_t before = allocations.load();
  for (const auto& key : keys) benchmark::DoNotOptimize(table.find(key));
  // Lookups are counted over exactly one pass, so the result is allocations per lookup.
  state.counters["allocations_per_lookup"] = static_cast<double>(allocations.load() - before) / keys.size();
}

void BM_LookupFound(benchmark::State& state) { run_lookups(state, fixture().keys); }
void BM_LookupMissing(benchmark::State& state) { run_lookups(state, fixture().missing); }

BENCHMARK(BM_LookupFound);
BENCHMARK(BM_LookupMissing);

}  // namespace

BENCHMARK_MAIN();
