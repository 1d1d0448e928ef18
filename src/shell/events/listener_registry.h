#pragma once
// The page's event listeners, per web view, and which of them an emitted event reaches.
// Main thread only. Free of GTK.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell::events {

struct Listener {
  std::uint64_t id = 0;
  std::string event;
  std::string webview;                // where the listener lives
  std::optional<std::string> target;  // only events sent to this label; none: any target
  std::uint64_t handler = 0;          // the page's callback id
};

// Event names: letters, digits, "-", "/", ":" and "_", at least one.
[[nodiscard]] bool is_valid_event_name(std::string_view name);

class ListenerRegistry {
 public:
  std::uint64_t listen(std::string webview, std::string event, std::optional<std::string> target,
                       std::uint64_t handler);
  // False when the web view has no such listener of that event.
  bool unlisten(std::string_view webview, std::string_view event, std::uint64_t id);
  // A page that went away takes its listeners with it.
  void forget_webview(std::string_view webview);

  // Listeners of `event` that an emit reaches: every one when `target` is none; otherwise those
  // living in the web view of that label or listening for that label.
  [[nodiscard]] std::vector<const Listener*> reached(std::string_view event,
                                                     std::optional<std::string_view> target) const;

 private:
  std::vector<Listener> listeners_;
  std::uint64_t next_id_ = 1;
};

}  // namespace shell::events
