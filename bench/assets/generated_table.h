#pragma once
// Runs the real generator over a tree and keeps the blob it wrote, with the table over it.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "context/assets/asset_table.h"

namespace assets_bench {

struct GeneratedTable {
  std::vector<std::uint8_t> blob;
  context::assets::AssetTable table;
  std::chrono::duration<double> generation_time{};
};

// Writes the files below a fresh temporary directory, runs the generator at that quality and
// loads its output; exits the program with a message if anything fails.
void generate_table(const std::map<std::string, std::vector<std::uint8_t>>& files, int quality, GeneratedTable& out);

}  // namespace assets_bench
