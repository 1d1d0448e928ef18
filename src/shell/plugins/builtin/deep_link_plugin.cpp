#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "context/application_context.h"
#include "shell/app/runtime.h"
#include "shell/core/command_adapter.h"
#include "shell/plugins/builtin/builtin_plugins.h"
#include "shell/plugins/builtin/start_link.h"

namespace shell::plugins {

namespace {

// The process's arguments as the kernel holds them; GTK was initialised without argv.
std::vector<std::string> process_arguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    arguments.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

class DeepLinkPlugin final : public app::Plugin {
 public:
  DeepLinkPlugin() : app::Plugin("deep-link") {
    // The page's script API takes the current links as a list, or null when there is none.
    add_command("get_current", core::immediate([this](const nlohmann::json&, const app::CallContext&) -> ipc::Answer {
      if (!current_) return nlohmann::json(nullptr);
      return nlohmann::json::array({*current_});
    }));
  }

  std::expected<void, std::string> start(app::Runtime& runtime) override {
    const auto& settings = runtime.context().config.plugins;
    auto found = settings.find(name());
    std::vector<std::string> schemes = found == settings.end() ? std::vector<std::string>{} : configured_schemes(found->second);
    current_ = start_link(process_arguments(), schemes);
    return {};
  }

 private:
  std::optional<std::string> current_;
};

}  // namespace

std::unique_ptr<app::Plugin> make_deep_link_plugin() { return std::make_unique<DeepLinkPlugin>(); }

}  // namespace shell::plugins
