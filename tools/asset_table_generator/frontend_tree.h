#pragma once
// The files of a front-end directory, as asset keys with their paths on disk.

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace asset_table_generator {

struct FrontendFile {
  std::string key;  // "/" + path below the directory, "/"-separated, valid UTF-8
  std::filesystem::path path;
};

// Every regular file below root (through symbolic links to files), sorted by key byte order.
// The error names the path that could not be read or whose name is not UTF-8.
std::expected<std::vector<FrontendFile>, std::string> list_frontend_files(const std::filesystem::path& root);

}  // namespace asset_table_generator
