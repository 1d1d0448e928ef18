#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "shell/plugins/builtin/builtin_plugins.h"

namespace shell::plugins {

namespace {

// The stores the page opened, by file path, each written as JSON pretty-printed with two spaces.
class StorePlugin final : public app::Plugin {
 public:
  StorePlugin() : app::Plugin("store") {}

  void exit(app::Runtime&) override {
    for (const auto& [path, values] : stores_) write_store(path, values);
  }

 private:
  // Beside the store first, then one rename: an exit that stops half-way leaves the old file whole.
  static void write_store(const std::filesystem::path& path, const nlohmann::json& values) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
      std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
      file << values.dump(2);
      if (!file.flush()) {
        g_warning("could not write the store %s", path.c_str());
        return;
      }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) g_warning("could not write the store %s", path.c_str());
  }

  std::map<std::filesystem::path, nlohmann::json> stores_;
};

}  // namespace

std::unique_ptr<app::Plugin> make_store_plugin() { return std::make_unique<StorePlugin>(); }

}  // namespace shell::plugins
