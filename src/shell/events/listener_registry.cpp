/*
 * Keeps the page's listeners in one vector in the order they were registered, with ids from a
 * counter that starts at 1 and is never reused. unlisten and forget_webview erase entries whose
 * fields match. reached filters by event name and target and returns pointers instead of copies.
 */
#include "events/listener_registry.h"

#include <algorithm>

namespace shell::events {

bool is_valid_event_name(std::string_view name) {
  // "app:ready" is valid, while "app ready" and the empty name are not.
  return !name.empty() && std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
           c == ':' || c == '_';
  });
}

std::uint64_t ListenerRegistry::listen(std::string webview, std::string event, std::optional<std::string> target,
                                       std::uint64_t handler) {
  std::uint64_t id = next_id_++;
  listeners_.push_back(Listener{id, std::move(event), std::move(webview), std::move(target), handler});
  return id;
}

bool ListenerRegistry::unlisten(std::string_view webview, std::string_view event, std::uint64_t id) {
  // Id, web view and event must all match, so an id from another page removes nothing.
  return std::erase_if(listeners_, [&](const Listener& listener) {
           return listener.id == id && listener.webview == webview && listener.event == event;
         }) > 0;
}

void ListenerRegistry::forget_webview(std::string_view webview) {
  std::erase_if(listeners_, [&](const Listener& listener) { return listener.webview == webview; });
}

std::vector<const Listener*> ListenerRegistry::reached(std::string_view event,
                                                       std::optional<std::string_view> target) const {
  std::vector<const Listener*> reached;
  for (const Listener& listener : listeners_) {
    if (listener.event != event) continue;
    // With target "main", a listener in "main" that has no target is reached, and so is a listener
    // in "other" that targets "main"; a listener in "other" without a target is not.
    if (target && listener.webview != *target && listener.target != *target) continue;
    // The pointers point into listeners_ and stay valid only until the next listen or erase.
    reached.push_back(&listener);
  }
  return reached;
}

}  // namespace shell::events
