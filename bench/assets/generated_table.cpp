/*
 * Writes the tree below a fresh temporary directory, runs the generator program through the shell
 * over it, and times that run. It then reads the output file into out.blob, deletes the directory,
 * and builds out.table from the blob. Any failure prints a message and exits the process.
 */
#include "generated_table.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "synthetic_tree.h"

namespace assets_bench {

void generate_table(const std::map<std::string, std::vector<std::uint8_t>>& files, int quality, GeneratedTable& out) {
  std::string pattern = (std::filesystem::temp_directory_path() / "assets_bench.XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place, so afterwards pattern holds the created directory's
  // name.
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  const std::filesystem::path dir = pattern;
  write_tree(dir / "dist", files);
  const std::string command = std::string(ASSET_TABLE_GENERATOR) + " --quality " + std::to_string(quality) +
                              " --output " + (dir / "table.bin").string() + " " + (dir / "dist").string();
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  // The generation time covers the whole shell command, including the shell's own start-up.
  out.generation_time = std::chrono::steady_clock::now() - start;
  if (status != 0) {
    std::fprintf(stderr, "the generator failed: %s\n", command.c_str());
    std::exit(1);
  }
  std::ifstream in(dir / "table.bin", std::ios::binary);
  out.blob.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(dir);
  // The table is loaded from out.blob only after the directory has been removed, so it depends on
  // nothing left on disk.
  auto table = context::assets::AssetTable::from_blob(out.blob);
  if (!table) {
    std::fprintf(stderr, "the generated table does not load\n");
    std::exit(1);
  }
  out.table = *table;
}

}  // namespace assets_bench
