#pragma once
// The core module "app": the application's name, version and identifier, the package type it
// is delivered as, the shell's own version, and the page's application-event listeners.
//
// Answers: name, version, identifier, shell_version -> text; bundle_type -> "appimage", "deb",
// "rpm" or null when the package-type marker names none; register_listener {event, handler}
// and remove_listener {event, id} -> null.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "app/plugin.h"
#include "context/identity/package_identity.h"

namespace shell::core {

// The version of this shell layer itself, independent of the application's version.
inline constexpr std::string_view shell_version = "1.0.0";

[[nodiscard]] std::optional<std::string_view> bundle_type_name(std::optional<context::PackageType> type);

// Application-event listeners by web view and event name; the host raises no application
// events of its own, so registering only records the handler until it is removed.
class AppListeners {
 public:
  void add(std::string_view webview, std::string_view event, std::uint32_t handler);
  // False when that handler was not registered for the event.
  bool remove(std::string_view webview, std::string_view event, std::uint32_t handler);
  [[nodiscard]] bool has(std::string_view webview, std::string_view event, std::uint32_t handler) const;

 private:
  std::map<std::pair<std::string, std::string>, std::set<std::uint32_t>> handlers_;
};

[[nodiscard]] std::unique_ptr<app::Plugin> make_app_module();

}  // namespace shell::core
