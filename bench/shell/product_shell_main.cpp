// The product as the benchmarks run it: the real start-up over the benchmark front-end, with the
// host's dispatcher plus the "bench_" commands the page reports through. Plugins, grants and the
// window are the product's own.
//
//   PARCHMINT_BENCH_MODE=start|payload|assets bench_product_shell

#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

#include <glib.h>

#include "bench/asset_blob.h"
#include "context/assets/asset_table.h"
#include "lib/app_lib.h"
#include "lib/dispatcher/dispatcher.h"
#include "payload_check.h"

namespace {

void say(const std::string& line) {
  std::printf("BENCH %s\n", line.c_str());
  std::fflush(stdout);
}

bool bench_command(shell::ipc::CommandCall& call) {
  const std::string& name = call.name;
  if (!name.starts_with("bench_")) return app_lib::dispatch_host_command(call);
  if (name == "bench_sink") {
    const auto* bytes = std::get_if<shell::ipc::Bytes>(&call.payload);
    if (!bytes) return call.reply.reject("bytes expected"), true;
    call.reply.resolve({{"ok", bench::payload_intact(*bytes)}, {"received", bytes->size()}});
    return true;
  }
  const auto* args = std::get_if<nlohmann::json>(&call.payload);
  if (!args) return call.reply.reject("JSON expected"), true;
  if (name == "bench_hello") say("hello");
  else if (name == "bench_ready") say("ready");
  else if (name == "bench_report") say("report " + args->dump());
  else if (name == "bench_ping") return call.reply.resolve(*args), true;
  else if (name == "bench_mode") {
    const char* mode = std::getenv("PARCHMINT_BENCH_MODE");
    return call.reply.resolve(mode ? mode : "start"), true;
  } else if (name == "bench_quit") {
    g_timeout_add(20, [](gpointer) -> gboolean { std::fflush(nullptr); std::_Exit(0); }, nullptr);
  } else {
    return false;
  }
  call.reply.resolve(nullptr);
  return true;
}

}  // namespace

int main() {
  static auto table = context::assets::AssetTable::from_blob(bench::asset_blob());
  if (!table) {
    std::fprintf(stderr, "the benchmark asset table does not load\n");
    return 2;
  }
  app_lib::run(app_lib::RunOverrides{.assets = &*table, .ipc_handler = bench_command, .build_context = {}});
  return 0;
}
