// The real program over the fixture front-end. Its IPC handler is the host's dispatcher plus
// "e2e_report": a JSON payload is appended as one line to $PARCHMINT_E2E_REPORT, a byte payload
// is answered with its length and FNV-1a hash so the page can check what arrived.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <utility>
#include <variant>

#include "context/assets/asset_table.h"
#include "e2e/fixture_assets.h"
#include "lib/app_lib.h"
#include "lib/dispatcher/dispatcher.h"

namespace {

bool report(shell::ipc::CommandCall& call) {
  if (call.name != "e2e_report") return app_lib::dispatch_host_command(call);
  if (auto* bytes = std::get_if<shell::ipc::Bytes>(&call.payload)) {
    std::uint32_t hash = 2166136261u;
    for (std::uint8_t byte : *bytes) hash = (hash ^ byte) * 16777619u;
    call.reply.resolve({{"length", bytes->size()}, {"hash", hash}});
    return true;
  }
  const auto& json = std::get<nlohmann::json>(call.payload);
  if (const char* path = std::getenv("PARCHMINT_E2E_REPORT")) {
    std::ofstream(path, std::ios::app) << json.dump() << "\n";
  }
  call.reply.resolve(json);
  return true;
}

}  // namespace

int main() {
  static auto table = context::assets::AssetTable::from_blob(e2e::fixture_blob());
  if (!table) {
    std::fprintf(stderr, "the fixture asset table does not load\n");
    return 2;
  }
  app_lib::RunOverrides overrides;
  overrides.assets = &*table;
  overrides.ipc_handler = report;
  app_lib::run(std::move(overrides));
  return 0;
}
