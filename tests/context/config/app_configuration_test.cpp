/*
 * Checks the configuration that build_app_configuration makes from the built-in development
 * address: identity, build and bundle fields, plugin settings, the security block and the single
 * window. It also runs parse_url on bad and good addresses. A bad development address fails the
 * whole build, and the error text names it.
 */
#include "context/config/app_configuration.h"

#include <gtest/gtest.h>

namespace {

using context::AppConfiguration;
using context::WindowSettings;

// A failed build is reported through EXPECT and replaced by a default-constructed configuration.
// The calling test then fails on its own comparisons instead of reading a missing value.
AppConfiguration built() {
  auto config = context::build_app_configuration(context::builtin_dev_url);
  EXPECT_TRUE(config.has_value()) << config.error();
  return config.value_or(AppConfiguration{});
}

TEST(AppConfiguration, IdentityBuildBundleAndPluginSettings) {
  const AppConfiguration config = built();
  EXPECT_EQ(config.product_name, "Parchmint");
  EXPECT_EQ(config.version, PARCHMINT_PROJECT_VERSION);
  EXPECT_EQ(config.identifier, "app.parchmint.desktop");
  EXPECT_FALSE(config.main_binary_name);
  EXPECT_FALSE(config.schema);

  EXPECT_TRUE(config.app.with_global_api);
  EXPECT_FALSE(config.app.enable_gtk_app_id);
  EXPECT_FALSE(config.app.macos_private_api);
  EXPECT_FALSE(config.app.tray_icon);

  EXPECT_EQ(config.build.frontend_dist, "../dist");
  EXPECT_EQ(config.build.dev_url.scheme, "http");
  EXPECT_EQ(config.build.dev_url.host, "localhost");
  EXPECT_EQ(config.build.dev_url.port, 1420);
  EXPECT_EQ(config.build.dev_url.text, "http://localhost:1420/");
  EXPECT_TRUE(config.build.features.empty());
  // If any one of the three hook commands is set, this check fails.
  EXPECT_FALSE(config.build.before_dev_command || config.build.before_build_command || config.build.before_bundle_command);

  EXPECT_EQ(config.bundle.icon, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                                         "icons/icon.icns", "icons/icon.ico"}));

  // One plugin has settings: one desktop scheme, no domains.
  ASSERT_EQ(config.plugins.size(), 1u);
  // Compared as parsed JSON, so the key order of the stored settings does not matter.
  EXPECT_EQ(config.plugins.at("deep-link"), nlohmann::json::parse(R"({"desktop":{"schemes":["parchmint"]}})"));
}

TEST(AppConfiguration, SecurityLeavesEveryPolicyOff) {
  const auto& security = built().app.security;
  EXPECT_FALSE(security.csp);
  EXPECT_FALSE(security.dev_csp);
  EXPECT_FALSE(security.headers);
  EXPECT_FALSE(security.freeze_prototype);
  EXPECT_FALSE(security.dangerous_disable_asset_csp_modification);
  EXPECT_FALSE(security.asset_protocol.enable);
  EXPECT_TRUE(security.asset_protocol.scope.empty());
  EXPECT_EQ(security.pattern, context::IpcPattern::brownfield);
  EXPECT_TRUE(security.capabilities.empty());
}

TEST(AppConfiguration, TheOneWindowIsMainWithItsSettings) {
  const AppConfiguration config = built();
  ASSERT_EQ(config.app.windows.size(), 1u);
  const WindowSettings& w = config.app.windows.front();

  // Set by this configuration.
  EXPECT_EQ(w.title, "Parchmint");
  // Exact double comparison holds because these small whole numbers are stored exactly.
  EXPECT_EQ(w.width, 1200.0);
  EXPECT_EQ(w.height, 800.0);
  EXPECT_EQ(w.minWidth, 800.0);
  EXPECT_EQ(w.minHeight, 600.0);
  EXPECT_TRUE(w.center);
  EXPECT_TRUE(w.maximized);
  EXPECT_EQ(w.devtools, true);

  // Defaults the window relies on.
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  for (bool on : {w.create, w.visible, w.focus, w.focusable, w.resizable, w.maximizable, w.minimizable, w.closable,
                  w.decorations, w.dragDropEnabled}) {
    EXPECT_TRUE(on);
  }
  for (bool off : {w.fullscreen, w.transparent, w.alwaysOnTop, w.alwaysOnBottom, w.visibleOnAllWorkspaces,
                   w.contentProtected, w.skipTaskbar, w.incognito, w.zoomHotkeysEnabled, w.javascriptDisabled}) {
    EXPECT_FALSE(off);
  }

  // Absent: no position, no greatest size, no forced theme.
  EXPECT_FALSE(w.x || w.y || w.maxWidth || w.maxHeight || w.preventOverflow || w.userAgent || w.theme ||
               w.backgroundColor || w.backgroundThrottling || w.proxyUrl || w.parent || w.dataDirectory ||
               w.dataStoreIdentifier || w.windowClassname || w.windowEffects);
}

TEST(Url, ParseErrorsCarryGLibsDescription) {
  // Covers text that is not a URL, an unclosed IPv6 bracket, a port above 65535 and the empty
  // string. Each must fail with a non-empty message.
  for (const char* bad : {"not a url", "http://[::1", "http://host:99999/", ""}) {
    const auto url = context::parse_url(bad);
    ASSERT_FALSE(url.has_value()) << bad;
    EXPECT_FALSE(url.error().empty()) << bad;
  }
  const auto ok = context::parse_url("http://127.0.0.1:5173/app");
  ASSERT_TRUE(ok.has_value());
  // The path keeps its leading slash, and the explicit port is read back as a number.
  EXPECT_EQ(ok->path, "/app");
  EXPECT_EQ(ok->port, 5173);
}

TEST(AppConfiguration, BadDevelopmentAddressFailsTheWholeConfiguration) {
  const auto config = context::build_app_configuration("http://[oops");
  ASSERT_FALSE(config.has_value());
  // The configuration error has to contain the offending part of the address, so the URL failure
  // text reaches the caller.
  EXPECT_NE(config.error().find("[oops"), std::string::npos) << config.error();
}

}  // namespace
