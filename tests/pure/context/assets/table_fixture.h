#pragma once
// Test fixtures: front-end trees on disk, the real generator run over them, and the blob it wrote.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "context/assets/asset_table.h"

namespace assets_test {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::vector<std::uint8_t> bytes_of(std::string_view text);
void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> read_file(const fs::path& path);

struct GeneratorRun {
  int status;
  std::string output;  // standard output and error together
};

GeneratorRun run_generator(const fs::path& tree, const fs::path& blob, int quality = 4);

// A blob read into memory and the table over it; the table refers into `blob`, so this is not copied.
struct LoadedTable {
  std::vector<std::uint8_t> blob;
  context::assets::AssetTable table;

  explicit LoadedTable(std::vector<std::uint8_t> bytes);
  LoadedTable(const LoadedTable&) = delete;
  LoadedTable& operator=(const LoadedTable&) = delete;
};

// Generates a table blob from a tree of (relative path, contents); fails the test on any error.
std::vector<std::uint8_t> generate_blob(const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace assets_test
