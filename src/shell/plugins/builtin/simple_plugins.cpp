#include "shell/plugins/builtin/builtin_plugins.h"
#include "shell/scripts/page_scripts.h"

namespace shell::plugins {

namespace {

class OpenerPlugin final : public app::Plugin {
 public:
  explicit OpenerPlugin(bool intercept_link_clicks) : app::Plugin("opener"), intercept_(intercept_link_clicks) {}
  std::span<const std::uint8_t> page_script() const override {
    return intercept_ ? scripts::opener_links() : std::span<const std::uint8_t>{};
  }

 private:
  bool intercept_;
};

}  // namespace

std::unique_ptr<app::Plugin> make_dialog_plugin() { return std::make_unique<app::Plugin>("dialog"); }

std::unique_ptr<app::Plugin> make_opener_plugin(bool intercept_link_clicks) {
  return std::make_unique<OpenerPlugin>(intercept_link_clicks);
}

}  // namespace shell::plugins
