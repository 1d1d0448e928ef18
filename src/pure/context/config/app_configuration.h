#pragma once
// The fixed configuration the shell starts the application with: identity, the one window,
// security, build, bundle and plugin settings. Built once by the context builder; never changed.

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace context {

// A URL as GLib's parser split it.
struct Url {
  std::string text;  // the whole URL, as GLib writes it back
  std::string scheme;
  std::string host;
  int port = -1;  // -1: none given
  std::string path;
};

// Parses with g_uri_parse; the error is GLib's description.
[[nodiscard]] std::expected<Url, std::string> parse_url(std::string_view text);

struct Color {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
  friend bool operator==(const Color&, const Color&) = default;
};

struct LogicalPosition {
  double x = 0.0, y = 0.0;
  friend bool operator==(const LogicalPosition&, const LogicalPosition&) = default;
};

enum class Theme : std::uint8_t { light, dark };
enum class BackgroundThrottling : std::uint8_t { disabled, suspend, throttle };
enum class TitleBarStyle : std::uint8_t { visible, transparent, overlay };
enum class ScrollBarStyle : std::uint8_t { platform_default, fluent_overlay };

// The settings of one window, under the window configuration keys. Every field holds the shell's
// default unless the configuration sets it.
struct WindowSettings {
  std::string label = "main";
  bool create = true;
  std::string url = "index.html";  // a path into the embedded assets
  std::optional<std::string> userAgent;
  bool dragDropEnabled = true;
  bool center = false;
  std::optional<double> x;
  std::optional<double> y;
  double width = 800.0;
  double height = 600.0;
  std::optional<double> minWidth;
  std::optional<double> minHeight;
  std::optional<double> maxWidth;
  std::optional<double> maxHeight;
  std::optional<bool> preventOverflow;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  std::string title = "Shell";
  bool fullscreen = false;
  bool focus = true;
  bool focusable = true;
  bool transparent = false;
  bool maximized = false;
  bool visible = true;
  bool decorations = true;
  bool alwaysOnBottom = false;
  bool alwaysOnTop = false;
  bool visibleOnAllWorkspaces = false;
  bool contentProtected = false;
  bool skipTaskbar = false;
  std::optional<std::string> windowClassname;
  std::optional<Theme> theme;
  TitleBarStyle titleBarStyle = TitleBarStyle::visible;
  std::optional<LogicalPosition> trafficLightPosition;
  bool hiddenTitle = false;
  bool acceptFirstMouse = false;
  std::optional<std::string> tabbingIdentifier;
  std::optional<std::string> additionalBrowserArgs;
  bool shadow = true;
  std::optional<std::vector<std::string>> windowEffects;
  bool incognito = false;
  std::optional<std::string> parent;
  std::optional<std::string> proxyUrl;
  bool zoomHotkeysEnabled = false;
  bool browserExtensionsEnabled = false;
  bool useHttpsScheme = false;
  std::optional<bool> devtools;
  std::optional<Color> backgroundColor;
  std::optional<BackgroundThrottling> backgroundThrottling;
  bool javascriptDisabled = false;
  bool allowLinkPreview = true;
  bool disableInputAccessoryView = false;
  std::optional<std::string> dataDirectory;
  std::optional<std::array<std::uint8_t, 16>> dataStoreIdentifier;
  ScrollBarStyle scrollBarStyle = ScrollBarStyle::platform_default;
};

enum class IpcPattern : std::uint8_t { brownfield };

struct AssetProtocolSettings {
  bool enable = false;
  std::vector<std::string> scope;
};

struct SecuritySettings {
  std::optional<std::string> csp;
  std::optional<std::string> dev_csp;
  std::optional<std::map<std::string, std::string>> headers;  // extra headers for served assets
  bool freeze_prototype = false;
  bool dangerous_disable_asset_csp_modification = false;
  AssetProtocolSettings asset_protocol;
  IpcPattern pattern = IpcPattern::brownfield;
  std::vector<std::string> capabilities;
};

struct ApplicationSettings {
  std::vector<WindowSettings> windows;
  SecuritySettings security;
  std::optional<std::string> tray_icon;  // absent: no tray icon
  bool with_global_api = false;        // the shell adds its global script API to every page
  bool enable_gtk_app_id = false;      // use the identifier as the GTK application id
  bool macos_private_api = false;      // read only on another platform
};

struct BuildSettings {
  std::string frontend_dist;
  Url dev_url;
  std::vector<std::string> additional_watch_folders;
  std::vector<std::string> features;
  std::optional<std::string> runner;
  std::optional<std::string> before_dev_command;
  std::optional<std::string> before_build_command;
  std::optional<std::string> before_bundle_command;
};

struct BundleSettings {
  bool active = false;
  std::vector<std::string> icon;
  std::optional<std::string> publisher;
  std::optional<std::string> homepage;
  std::optional<std::string> copyright;
  std::optional<std::string> category;
  std::optional<std::string> license;
  std::optional<std::string> short_description;
  std::optional<std::string> long_description;
  std::vector<std::string> resources;
  std::vector<std::string> file_associations;
  std::vector<std::string> external_bin;
  // RPM, macOS and iOS sections stay at the shell's defaults and are not read on this platform.
};

struct AppConfiguration {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::optional<std::string> main_binary_name;
  std::optional<std::string> schema;
  ApplicationSettings app;
  BuildSettings build;
  BundleSettings bundle;
  std::map<std::string, nlohmann::json, std::less<>> plugins;
};

// The product's configuration; `dev_url` is the development-server address to parse.
[[nodiscard]] std::expected<AppConfiguration, std::string> build_app_configuration(std::string_view dev_url);

// The built-in development-server address (plain HTTP on the developer's machine).
inline constexpr std::string_view builtin_dev_url = "http://localhost:1420/";

}  // namespace context
