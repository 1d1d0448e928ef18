#pragma once
// The shell's own URL scheme: the embedded assets and the IPC endpoint of the page bridge.
// Registered secure and CORS-enabled, so the page is a secure context (crypto.subtle, module
// workers, WebAssembly, IndexedDB and fetch all work) without any network.

#include <string>
#include <string_view>

namespace shell::webview {

inline constexpr const char* app_scheme = "parchmint-app";
// The application's own content lives at this origin; any other origin is remote.
inline constexpr std::string_view app_origin = "parchmint-app://localhost";

// The URL of a page path from WindowSettings ("index.html" -> "parchmint-app://localhost/index.html").
[[nodiscard]] inline std::string app_url(std::string_view page) {
  std::string url(app_origin);
  if (!page.starts_with('/')) url += '/';
  url += page;
  return url;
}

// Whether a page URL lies on the application's own origin (the path must follow the host).
[[nodiscard]] inline bool is_app_url(std::string_view url) {
  return url.starts_with(app_origin) && url.size() > app_origin.size() && url[app_origin.size()] == '/';
}

}  // namespace shell::webview
