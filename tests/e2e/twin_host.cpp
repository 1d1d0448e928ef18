/*
 * Runs the real program over a fixture asset table, with an IPC handler that tries the test's own
 * handler first and falls back to the host dispatcher. Test pages use answer_report to log JSON
 * lines through append_report, or to have a byte payload measured and hashed.
 */
#include "twin_host.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <utility>
#include <variant>

#include "app_lib.h"
#include "context/assets/asset_table.h"
#include "dispatcher/dispatcher.h"

namespace e2e {

void append_report(const nlohmann::json& line) {
  // When the variable is unset nothing is written; dump() without indent keeps each entry on one
  // line.
  if (const char* path = std::getenv("PARCHMINT_E2E_REPORT")) {
    std::ofstream(path, std::ios::app) << line.dump() << "\n";
  }
}

bool answer_report(shell::ipc::CommandCall& call) {
  if (call.name != "e2e_report") return false;
  if (auto* bytes = std::get_if<shell::ipc::SegmentedBytes>(&call.payload)) {
    // 32-bit FNV-1a, carried across the pieces in order, so the result equals the hash of the
    // joined bytes; for the single byte "a" it is 0xE40C292C.
    std::uint32_t hash = 2166136261u;
    for (const auto& piece : bytes->pieces()) {
      for (std::uint8_t byte : piece) hash = (hash ^ byte) * 16777619u;
    }
    call.reply.resolve({{"length", bytes->size()}, {"hash", hash}});
    return true;
  }
  const auto& json = std::get<nlohmann::json>(call.payload);
  append_report(json);
  call.reply.resolve(json);
  return true;
}

int run_twin(std::span<const std::uint8_t> blob, shell::ipc::IpcHandler handler) {
  // Static, so the table outlives run() and the pointer stored in overrides.assets stays valid.
  static auto table = context::assets::AssetTable::from_blob(blob);
  if (!table) {
    std::fprintf(stderr, "the fixture asset table does not load\n");
    return 2;
  }
  app_lib::RunOverrides overrides;
  overrides.assets = &*table;
  overrides.ipc_handler = [handler = std::move(handler)](shell::ipc::CommandCall& call) {
    // The || short-circuits, so the host dispatcher sees only calls that the handler returned
    // false for.
    return handler(call) || app_lib::dispatch_host_command(call);
  };
  app_lib::run(std::move(overrides));
  return 0;
}

}  // namespace e2e
