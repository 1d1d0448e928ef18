#pragma once
// One front-end file made ready for the table: its brotli stream and, for scripts, its hash source.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "frontend_tree.h"

namespace asset_table_generator {

struct CompressedAsset {
  std::string key;
  std::vector<std::uint8_t> stream;
  std::optional<std::string> script_hash;  // "'sha256-<base64>'" for ".js" and ".mjs"
};

// Compresses every file on `threads` threads; the result is in the order of `files` whatever the timing.
std::expected<std::vector<CompressedAsset>, std::string> compress_files(const std::vector<FrontendFile>& files,
                                                                         int quality, unsigned threads);

}  // namespace asset_table_generator
