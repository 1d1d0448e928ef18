// write_synthetic_tree <directory> <megabytes> realistic|random
// Writes a front-end tree for the benchmarks and for timing a build over a tree of that size.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "synthetic_tree.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: write_synthetic_tree <directory> <megabytes> realistic|random\n");
    return 2;
  }
  const std::size_t bytes = std::strtoull(argv[2], nullptr, 10) * 1000 * 1000;
  const auto contents = std::string_view(argv[3]) == "random" ? assets_bench::Contents::random
                                                              : assets_bench::Contents::realistic;
  assets_bench::write_tree(argv[1], assets_bench::synthetic_tree(bytes, contents));
  return 0;
}
