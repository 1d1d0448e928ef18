// Events the host emits, from any thread, delivered on the main loop.
#include "app/running_application.h"

#include "main_loop/main_loop.h"

namespace shell::app {

void RunningApplication::post_event(std::optional<std::string> target, std::string event, nlohmann::json payload) {
  // Always queued, never run inline: a thread that finds the main context free (before the loop
  // turns or after it ended) must not reach into the web views itself.
  post_to_main_loop([app = std::weak_ptr(anchor_), target = std::move(target), event = std::move(event),
                     payload = std::move(payload)] {
    if (auto anchor = app.lock(); anchor && *anchor) (*anchor)->events_->deliver(event, payload, target);
  });
}

void RunningApplication::emit_all(std::string event, nlohmann::json payload) {
  post_event(std::nullopt, std::move(event), std::move(payload));
}

void RunningApplication::emit_to(std::string target_label, std::string event, nlohmann::json payload) {
  post_event(std::move(target_label), std::move(event), std::move(payload));
}

}  // namespace shell::app
