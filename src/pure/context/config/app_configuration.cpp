/*
 * Assembles the application's fixed configuration from constants: the product name and version,
 * one main window, the parsed development-server URL, the bundle icon list and the deep-link
 * plugin's settings. The only failure is a development URL that does not parse, returned as the
 * parser's text.
 */
#include "context/config/app_configuration.h"

#include <utility>

#include "context/identity/product.h"

namespace context {
namespace {

constexpr std::string_view application_identifier = "app.parchmint.desktop";
constexpr std::string_view frontend_dist = "../dist";
constexpr std::string_view deep_link_plugin = "deep-link";
constexpr std::string_view deep_link_scheme = "parchmint";

// Overrides the shell's window defaults: a larger size with minimum bounds, centred and maximised,
// with developer tools switched on.
WindowSettings main_window() {
  WindowSettings window;
  window.label = "main";
  window.url = "index.html";
  window.title = product_name;
  window.width = 1200.0;
  window.height = 800.0;
  window.minWidth = 800.0;
  window.minHeight = 600.0;
  window.center = true;
  window.maximized = true;
  window.devtools = true;
  return window;
}

}  // namespace

std::expected<AppConfiguration, std::string> build_app_configuration(std::string_view dev_url) {
  AppConfiguration config;
  config.product_name = product_name;
  config.version = builtin_version;
  config.identifier = application_identifier;

  config.app.windows.push_back(main_window());

  // Parsed before the build settings are filled, so a bad address returns early and no partial
  // configuration leaves the function.
  auto url = parse_url(dev_url);
  if (!url) return std::unexpected(std::move(url.error()));

  config.build.frontend_dist = frontend_dist;
  config.build.dev_url = std::move(*url);
  config.bundle.icon = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                        "icons/icon.ico"};

  // The plugin entry comes out as the JSON object {"desktop": {"schemes": [scheme]}}, stored under
  // the plugin's name.
  nlohmann::json schemes = nlohmann::json::array({deep_link_scheme});
  nlohmann::json desktop = {{"schemes", std::move(schemes)}};
  config.plugins.emplace(deep_link_plugin, nlohmann::json{{"desktop", std::move(desktop)}});

  config.app.with_global_api = true;
  return config;
}

}  // namespace context
