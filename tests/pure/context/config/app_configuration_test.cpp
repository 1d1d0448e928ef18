/*
 * Checks the configuration built with the built-in development address: identity, build, bundle
 * and plugin settings, the security policy, and every field of the one window. Window records are
 * turned into JSON through overloads of value(), one per field type, and compared key by key
 * against a literal. A renamed field therefore shows up as a missing key, an added field as a
 * wrong size, and a changed default as a wrong value. URL parsing and a failing build close the
 * file.
 */
#include "context/config/app_configuration.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using context::AppConfiguration;
using context::WindowSettings;

// A failed build is reported once here and replaced by a default configuration, so each test then
// fails on its own expectations instead of throwing from value().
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
  EXPECT_FALSE(config.build.before_dev_command || config.build.before_build_command || config.build.before_bundle_command);

  EXPECT_EQ(config.bundle.icon, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                                         "icons/icon.icns", "icons/icon.ico"}));

  // One plugin has settings: one desktop scheme, no domains.
  ASSERT_EQ(config.plugins.size(), 1u);
  // Parsed JSON values are compared, so key order and spacing in the literal do not matter.
  EXPECT_EQ(config.plugins.at("deep-link"), nlohmann::json::parse(R"({"desktop":{"schemes":["parchmint"]}})"));
}

TEST(AppConfiguration, SecurityLeavesEveryPolicyOff) {
  // Binding the reference to a member of the returned temporary extends the whole temporary's
  // lifetime to this scope.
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

// Each field of a window record under its configuration key, absent fields as null, so that a
// renamed field, a changed default and a value set by mistake each fail below.
nlohmann::json value(bool v) { return v; }
// Every number becomes a JSON double, which expect_fields later requires with is_number_float.
nlohmann::json value(double v) { return v; }
nlohmann::json value(const std::string& v) { return v; }
nlohmann::json value(const std::vector<std::string>& v) { return v; }
nlohmann::json value(const std::array<std::uint8_t, 16>& v) { return v; }
// A colour becomes the four-element array [red, green, blue, alpha]; a position below becomes [x,
// y].
nlohmann::json value(const context::Color& c) { return {c.red, c.green, c.blue, c.alpha}; }
nlohmann::json value(const context::LogicalPosition& p) { return {p.x, p.y}; }
// An enumerator under the configuration's own text, the names listed in declaration order.
template <typename Enum, std::size_t N>
nlohmann::json named(Enum e, const std::array<const char*, N>& names) {
  // Relies on enumerators having the values 0, 1, 2… in declaration order; at() throws when a
  // value lies past the names, so an enumerator added without a name fails the test instead of
  // reading out of bounds.
  return names.at(static_cast<std::size_t>(e));
}
nlohmann::json value(context::Theme t) { return named(t, std::array{"light", "dark"}); }
nlohmann::json value(context::TitleBarStyle s) { return named(s, std::array{"visible", "transparent", "overlay"}); }
nlohmann::json value(context::ScrollBarStyle s) { return named(s, std::array{"default", "fluentOverlay"}); }
nlohmann::json value(context::BackgroundThrottling b) {
  return named(b, std::array{"disabled", "suspend", "throttle"});
}
template <typename T>
nlohmann::json value(const std::optional<T>& v) {
  // An empty optional becomes JSON null, matching the nulls in main_window.
  return v ? value(*v) : nlohmann::json(nullptr);
}

// #name both selects the member of w, fields()'s parameter, and names the JSON key, so a key can
// never drift from its member's name.
#define FIELD(name) {#name, value(w.name)}

nlohmann::json fields(const WindowSettings& w) {
  // Each FIELD is a two-element list with a string first, which nlohmann turns into an object of
  // 57 keys rather than an array.
  return {
      FIELD(label), FIELD(create), FIELD(url), FIELD(userAgent), FIELD(dragDropEnabled), FIELD(center), FIELD(x),
      FIELD(y), FIELD(width), FIELD(height), FIELD(minWidth), FIELD(minHeight), FIELD(maxWidth), FIELD(maxHeight),
      FIELD(preventOverflow), FIELD(resizable), FIELD(maximizable), FIELD(minimizable), FIELD(closable), FIELD(title),
      FIELD(fullscreen), FIELD(focus), FIELD(focusable), FIELD(transparent), FIELD(maximized), FIELD(visible),
      FIELD(decorations), FIELD(alwaysOnBottom), FIELD(alwaysOnTop), FIELD(visibleOnAllWorkspaces),
      FIELD(contentProtected), FIELD(skipTaskbar), FIELD(windowClassname), FIELD(theme), FIELD(titleBarStyle),
      FIELD(trafficLightPosition), FIELD(hiddenTitle), FIELD(acceptFirstMouse), FIELD(tabbingIdentifier),
      FIELD(additionalBrowserArgs), FIELD(shadow), FIELD(windowEffects), FIELD(incognito), FIELD(parent),
      FIELD(proxyUrl), FIELD(zoomHotkeysEnabled), FIELD(browserExtensionsEnabled), FIELD(useHttpsScheme),
      FIELD(devtools), FIELD(backgroundColor), FIELD(backgroundThrottling), FIELD(javascriptDisabled),
      FIELD(allowLinkPreview), FIELD(disableInputAccessoryView), FIELD(dataDirectory), FIELD(dataStoreIdentifier),
      FIELD(scrollBarStyle),
  };
}

#undef FIELD

// The window "main" as the configuration tables give it, all 57 keys.
const nlohmann::json main_window = nlohmann::json::parse(R"({
  "title": "Parchmint", "width": 1200.0, "height": 800.0, "minWidth": 800.0, "minHeight": 600.0,
  "center": true, "maximized": true, "devtools": true,

  "label": "main", "url": "index.html", "create": true,
  "visible": true, "focus": true, "focusable": true,
  "resizable": true, "maximizable": true, "minimizable": true, "closable": true,
  "decorations": true, "dragDropEnabled": true,
  "fullscreen": false, "transparent": false, "alwaysOnTop": false, "alwaysOnBottom": false,
  "visibleOnAllWorkspaces": false, "contentProtected": false, "skipTaskbar": false,
  "incognito": false, "zoomHotkeysEnabled": false, "javascriptDisabled": false,

  "x": null, "y": null, "maxWidth": null, "maxHeight": null, "preventOverflow": null, "userAgent": null,
  "theme": null, "backgroundColor": null, "backgroundThrottling": null, "proxyUrl": null, "parent": null,
  "dataDirectory": null, "dataStoreIdentifier": null, "windowClassname": null, "windowEffects": null,

  "shadow": true, "allowLinkPreview": true,
  "useHttpsScheme": false, "browserExtensionsEnabled": false, "hiddenTitle": false, "acceptFirstMouse": false,
  "disableInputAccessoryView": false,
  "titleBarStyle": "visible", "scrollBarStyle": "default",
  "additionalBrowserArgs": null, "trafficLightPosition": null, "tabbingIdentifier": null
})");

// The size check catches extra keys and the loop catches missing or wrong ones; numbers must also
// be stored as floats, because nlohmann compares an integer 1200 equal to 1200.0.
void expect_fields(const nlohmann::json& built, const nlohmann::json& expected) {
  EXPECT_EQ(built.size(), expected.size());
  for (const auto& [key, want] : expected.items()) {
    ASSERT_TRUE(built.contains(key)) << key;
    EXPECT_EQ(built[key], want) << key;
    if (want.is_number()) {
      EXPECT_TRUE(built[key].is_number_float()) << key;
    }
  }
}

TEST(AppConfiguration, TheOneWindowIsMainWithEveryFieldAsConfigured) {
  const AppConfiguration config = built();
  ASSERT_EQ(config.app.windows.size(), 1u);
  // Guards the literal itself: a key dropped from main_window, or written twice, which parsing
  // keeps once, would shrink the expected set without notice.
  ASSERT_EQ(main_window.size(), 57u);
  expect_fields(fields(config.app.windows.front()), main_window);
}

// The record the configuration starts from: the same but for the eight values it sets.
TEST(AppConfiguration, AWindowRecordStartsAtTheShellsDefaults) {
  // Starts from the configured window and puts back the seven defaults the configuration changes;
  // title, the eighth, is dropped from both sides because the default is only required to differ
  // from the product name.
  nlohmann::json defaults = main_window;
  defaults.update(nlohmann::json::parse(R"({"width": 800.0, "height": 600.0, "minWidth": null, "minHeight": null,
                                            "center": false, "maximized": false, "devtools": null})"));
  defaults.erase("title");
  nlohmann::json built = fields(WindowSettings{});
  EXPECT_NE(built["title"], "Parchmint") << "the shell's own title is not the product's";
  built.erase("title");
  expect_fields(built, defaults);
}

TEST(Url, ParseErrorsCarryGLibsDescription) {
  // Each input, the empty string included, must fail with a non-empty message; 99999 lies beyond
  // the 16-bit port range.
  for (const char* bad : {"not a url", "http://[::1", "http://host:99999/", ""}) {
    const auto url = context::parse_url(bad);
    ASSERT_FALSE(url.has_value()) << bad;
    EXPECT_FALSE(url.error().empty()) << bad;
  }
  const auto ok = context::parse_url("http://127.0.0.1:5173/app");
  ASSERT_TRUE(ok.has_value());
  // The parsed path keeps its leading slash.
  EXPECT_EQ(ok->path, "/app");
  EXPECT_EQ(ok->port, 5173);
}

TEST(AppConfiguration, BadDevelopmentAddressFailsTheWholeConfiguration) {
  // The error must quote the bad fragment, so a failed start can be traced back to the address
  // given.
  const auto config = context::build_app_configuration("http://[oops");
  ASSERT_FALSE(config.has_value());
  EXPECT_NE(config.error().find("[oops"), std::string::npos) << config.error();
}

}  // namespace
