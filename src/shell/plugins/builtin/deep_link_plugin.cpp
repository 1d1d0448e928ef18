/*
 * Implements the "deep-link" plugin. start reads this plugin's configured schemes from the
 * application config and records the start link found among the process arguments. get_current
 * answers that link afterwards.
 */
#include <optional>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "context/application_context.h"
#include "core/command_adapter.h"
#include "plugins/builtin/builtin_plugins.h"
#include "plugins/builtin/process_arguments.h"
#include "plugins/builtin/start_link.h"

namespace shell::plugins {

namespace {

class DeepLinkPlugin final : public app::Plugin {
 public:
  DeepLinkPlugin() : app::Plugin("deep-link") {
    // The page's script API takes the current links as a list, or null when there is none.
    add_command("get_current", core::immediate([this](const nlohmann::json&, const app::CallContext&) -> ipc::Answer {
      // Before start, and when no start link was found, the answer is null.
      if (!current_) return nlohmann::json(nullptr);
      return nlohmann::json::array({*current_});
    }));
  }

  std::expected<void, std::string> start(app::Runtime& runtime) override {
    const auto& settings = runtime.context().config.plugins;
    auto found = settings.find(name());
    // Without a settings entry for this plugin, start_link receives an empty scheme list.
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
