#pragma once
// The event module "event": the page listens, unlistens and emits; host code emits through
// deliver(). A delivery hands JSON texts to the bridge of the receiving web view's page, which
// parses them itself: nothing of an event is ever run as script. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/plugin.h"
#include "events/listener_registry.h"

namespace shell::events {

namespace text {
inline constexpr std::string_view invalid_event = "invalid event name";
inline constexpr std::string_view invalid_handler = "invalid event handler";
inline constexpr std::string_view invalid_target = "invalid event target";
inline constexpr std::string_view invalid_listener = "invalid event listener id";
}  // namespace text

class EventModule final : public app::Plugin {
 public:
  // What one web view receives: its [[handler, listener id], ...] and the payload, as JSON texts.
  struct Delivery {
    std::string targets;
    std::string event;
    std::string payload;
  };
  using Deliver = std::function<void(std::string_view webview, const Delivery& delivery)>;

  explicit EventModule(Deliver to_page);

  // Sends the event to the listeners it reaches (see ListenerRegistry::reached).
  void deliver(std::string_view event, const nlohmann::json& payload, std::optional<std::string_view> target);
  void forget_webview(std::string_view webview) { listeners_.forget_webview(webview); }

 private:
  ListenerRegistry listeners_;
  Deliver deliver_;
};

}  // namespace shell::events
