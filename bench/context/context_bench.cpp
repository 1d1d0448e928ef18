// Access decisions per second on a mix of granted and refused calls, and the whole context build.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <string_view>

#include "acl/authority.h"
#include "startup/context_builder.h"

namespace {

using shell::acl::CallOrigin;

// One access request: the command name, the window label, and whether the call comes from a remote
// page.
struct Call {
  std::string_view name;
  std::string_view window;
  bool remote;
};

// Half granted, half refused: unknown keys, other labels, remote pages.
constexpr std::array<Call, 16> mix = {{
    {"plugin:fs|read_file", "main", false},
    {"plugin:window|inner_size", "main", false},
    {"plugin:store|get", "main", false},
    {"plugin:dialog|open", "main", false},
    {"plugin:opener|open_path", "main", false},
    {"plugin:event|listen", "main", false},
    {"plugin:menu|set_as_windows_menu_for_nsapp", "main", false},
    {"plugin:app|version", "main", false},
    {"plugin:fs|read", "main", false},
    {"plugin:fs|fstat", "main", false},
    {"plugin:window|close", "main", false},
    {"plugin:log|log", "main", false},
    {"plugin:window|maximize", "other", false},
    {"plugin:store|set", "main2", false},
    {"plugin:fs|read_file", "main", true},
    {"plugin:dialog|save", "main", true},
}};

// The context is built once and kept for the life of the process. Failing to build it aborts,
// because no benchmark can run without it.
const context::ApplicationContext& built_context() {
  static const context::ApplicationContext built = [] {
    auto result = context::build_application_context();
    if (!result) std::abort();
    return std::move(*result);
  }();
  return built;
}

void check_call_mix(benchmark::State& state) {
  const shell::acl::Authority& authority = *built_context().authority;
  // Both origins are made once, outside the timed loop.
  const CallOrigin local = CallOrigin::local();
  const CallOrigin remote = CallOrigin::remote("https://example.org/");
  benchmark::IterationCount allowed = 0;
  for (auto _ : state) {
    for (const Call& call : mix) {
      // call.window is passed as both the second and the third argument.
      auto decision = authority.check_call(call.name, call.window, call.window, call.remote ? remote : local);
      // This counts the granted decisions. The mix is expected to grant exactly 8 of its 16 calls
      // on each pass.
      allowed += decision.has_value();
      benchmark::DoNotOptimize(decision);
    }
  }
  // If the count differs, the benchmark reports an error instead of timing a different mix of
  // outcomes.
  if (allowed != state.iterations() * 8) state.SkipWithError("the mix decided otherwise than expected");
  // Each iteration makes 16 decisions, one per entry of mix.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(mix.size()));
}
BENCHMARK(check_call_mix);

void build_context(benchmark::State& state) {
  for (auto _ : state) {
    // Every iteration builds a whole context; the previous one is destroyed at the end of its
    // iteration, inside the timed loop.
    auto built = context::build_application_context();
    benchmark::DoNotOptimize(built);
  }
}
BENCHMARK(build_context)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
