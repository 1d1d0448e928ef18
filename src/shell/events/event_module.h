#pragma once
// The event module "event": the page listens, unlistens and emits; host code emits through
// deliver(). Deliveries are scripts run in the receiving web view's page. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/app/plugin.h"
#include "shell/events/listener_registry.h"

namespace shell::events {

namespace text {
inline constexpr std::string_view invalid_event = "invalid event name";
inline constexpr std::string_view invalid_handler = "invalid event handler";
inline constexpr std::string_view invalid_target = "invalid event target";
inline constexpr std::string_view invalid_listener = "invalid event listener id";
}  // namespace text

class EventModule final : public app::Plugin {
 public:
  // Runs `script` in the page of the web view with that label.
  using RunScript = std::function<void(std::string_view webview, const std::string& script)>;

  explicit EventModule(RunScript run_script);

  // Sends the event to the listeners it reaches (see ListenerRegistry::reached).
  void deliver(std::string_view event, const nlohmann::json& payload, std::optional<std::string_view> target);
  void forget_webview(std::string_view webview) { listeners_.forget_webview(webview); }

 private:
  ListenerRegistry listeners_;
  RunScript run_script_;
};

}  // namespace shell::events
