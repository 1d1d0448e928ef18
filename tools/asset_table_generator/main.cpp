// asset_table_generator --quality <0..11> --output <blob> <front-end directory>
//
// Compresses every file of the front-end directory into one table blob for the embedded assets.
// The output appears whole or not at all: it is written beside its place, flushed and renamed into it.

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "atomic_file/atomic_file.h"
#include "compressed_asset.h"
#include "frontend_tree.h"
#include "table_blob.h"
#include "table_layout.h"

namespace {

using namespace asset_table_generator;

int fail(const std::string& message) {
  std::fprintf(stderr, "asset_table_generator: %s\n", message.c_str());
  return 1;
}

int usage() { return fail("usage: asset_table_generator --quality <0..11> --output <file> <front-end directory>"); }

}  // namespace

int main(int argc, char** argv) {
  int quality = -1;
  std::filesystem::path output;
  std::filesystem::path root;
  // The root is the single argument not starting with "--"; a second one, an unknown flag or a
  // flag with no value after it ends in usage. A repeated --quality or --output replaces the
  // earlier value.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--quality" && i + 1 < argc) {
      const std::string_view value = argv[++i];
      // The whole value must parse as an int in 0..11, so "5x" and "12" are both rejected; -1
      // stays as "not given".
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), quality);
      if (ec != std::errc() || end != value.data() + value.size() || quality < 0 || quality > 11) return usage();
    } else if (arg == "--output" && i + 1 < argc) {
      output = argv[++i];
    } else if (root.empty() && !arg.starts_with("--")) {
      root = arg;
    } else {
      return usage();
    }
  }
  if (quality < 0 || output.empty() || root.empty()) return usage();

  auto files = list_frontend_files(root);
  if (!files) return fail(files.error());
  // hardware_concurrency may return 0, so at least one thread is used.
  auto assets = compress_files(*files, quality, std::max(1u, std::thread::hardware_concurrency()));
  if (!assets) return fail(assets.error());
  std::vector<std::string_view> keys;
  keys.reserve(assets->size());
  // keys are views into assets, in the order of files, so layout->slot_of[i] refers to
  // (*assets)[i].
  for (const auto& asset : *assets) keys.push_back(asset.key);
  auto layout = find_layout(keys);
  if (!layout) return fail(root.string() + ": " + layout.error());
  auto blob = build_table_blob(*assets, *layout);
  if (!blob) return fail(root.string() + ": " + blob.error());
  const std::string_view bytes(reinterpret_cast<const char*>(blob->data()), blob->size());
  // The error value is an errno code, passed to strerror.
  if (auto written = shell::core::write_file_atomically(output.string(), bytes); !written)
    return fail(output.string() + ": cannot write: " + std::strerror(written.error()));
  return 0;
}
