// The product as the benchmarks run it: the real start-up over the benchmark front-end, with the
// host's dispatcher plus the "bench_" commands the page reports through. Plugins, grants and the
// window are the product's own.
//
//   PARCHMINT_BENCH_MODE=start|payload|save|download|assets bench_product_shell

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include <glib.h>

#include "app_lib.h"
#include "bench/asset_blob.h"
#include "context/assets/asset_table.h"
#include "dispatcher/dispatcher.h"
#include "fs_scope/runtime_scope.h"
#include "payload_check.h"

namespace {

void say(const std::string& line) {
  std::printf("BENCH %s\n", line.c_str());
  std::fflush(stdout);
}

// The download and save modes' files live in one temporary directory that joins the runtime
// scope, as a folder the user picked would; it goes when the page says quit.
std::string bench_dir;
shell::ipc::Bytes source;  // the bytes of the file read back, answered by "bench_source" too

nlohmann::json bench_files(shell::ipc::CommandCall& call, std::size_t size) {
  if (bench_dir.empty()) {
    GError* error = nullptr;
    char* made = g_dir_make_tmp("parchmint-bench-XXXXXX", &error);
    if (!made) {
      g_clear_error(&error);
      return nullptr;
    }
    bench_dir = made;
    g_free(made);
  }
  if (!call.app.fs_scope || !call.app.fs_scope->allow_directory(bench_dir, true)) return nullptr;
  std::string file = bench_dir + "/read.bin";
  if (size > 0) {
    source.resize(size);
    bench::fill_payload(source);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(source.data()), static_cast<std::streamsize>(source.size()));
  }
  return {{"dir", bench_dir}, {"file", file}};
}

nlohmann::json check_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  shell::ipc::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return {{"ok", bench::payload_intact(bytes)}, {"received", bytes.size()}};
}

bool bench_command(shell::ipc::CommandCall& call) {
  const std::string& name = call.name;
  if (!name.starts_with("bench_")) return app_lib::dispatch_host_command(call);
  if (name == "bench_sink") {
    const auto* bytes = std::get_if<shell::ipc::SegmentedBytes>(&call.payload);
    if (!bytes) return call.reply.reject("bytes expected"), true;
    bool ok = true;
    std::size_t word = 0;
    for (const auto& piece : bytes->pieces()) {
      ok = ok && bench::words_intact(piece, word);
      word += piece.size() / 4;
    }
    call.reply.resolve({{"ok", ok}, {"received", bytes->size()}});
    return true;
  }
  // A fresh copy each time, as a command that reads or makes its bytes has to fill new memory.
  if (name == "bench_source") return call.reply.resolve(shell::ipc::Bytes(source)), true;
  const auto* args = std::get_if<nlohmann::json>(&call.payload);
  if (!args) return call.reply.reject("JSON expected"), true;
  if (name == "bench_hello") say("hello");
  else if (name == "bench_ready") say("ready");
  else if (name == "bench_report") say("report " + args->dump());
  else if (name == "bench_ping") return call.reply.resolve(*args), true;
  else if (name == "bench_files") return call.reply.resolve(bench_files(call, args->value("size", std::size_t{0}))), true;
  else if (name == "bench_check_file") return call.reply.resolve(check_file(args->value("path", ""))), true;
  else if (name == "bench_mode") {
    const char* mode = std::getenv("PARCHMINT_BENCH_MODE");
    return call.reply.resolve(mode ? mode : "start"), true;
  } else if (name == "bench_quit") {
    g_timeout_add(20, [](gpointer) -> gboolean {
      std::error_code ignored;
      if (!bench_dir.empty()) std::filesystem::remove_all(bench_dir, ignored);
      std::fflush(nullptr);
      std::_Exit(0);
    }, nullptr);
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
