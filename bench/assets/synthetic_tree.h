#pragma once
// Front-end trees shaped like the web application's build output (524 files, same places and
// kinds), scaled to a chosen size, for the asset benchmarks.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace assets_bench {

enum class Contents {
  realistic,  // script text that compresses like a bundle, plus gzip data that does not compress
  random,     // every byte random: the stored streams are as large as the files
};

// key -> bytes, about total_bytes in all.
std::map<std::string, std::vector<std::uint8_t>> synthetic_tree(std::size_t total_bytes, Contents contents);

void write_tree(const std::filesystem::path& root, const std::map<std::string, std::vector<std::uint8_t>>& files);

}  // namespace assets_bench
