/*
 * Implements the "event" module's four page commands and the delivery of events on the host side.
 * Each command reads its fields from the call's JSON object through member and validates them,
 * then either changes the ListenerRegistry or calls deliver. deliver asks the registry which
 * listeners an event reaches and groups their [handler, id] pairs by web view. It then hands each
 * web view one Delivery through the callback given at construction.
 */
#include "events/event_module.h"

#include <map>
#include <vector>

namespace shell::events {

namespace {

// Null when the payload is not JSON, is not an object or lacks the key; the pointer points into
// the call's payload and lives only as long as the call.
const nlohmann::json* member(const ipc::CommandCall& call, const char* key) {
  const auto* args = std::get_if<nlohmann::json>(&call.payload);
  if (!args || !args->is_object()) return nullptr;
  auto found = args->find(key);
  return found == args->end() ? nullptr : &*found;
}

std::optional<std::string> event_name(const ipc::CommandCall& call) {
  const nlohmann::json* event = member(call, "event");
  // A missing name, a non-text name and an invalid name all give nullopt, so every command rejects
  // them with the same invalid_event text.
  if (!event || !event->is_string() || !is_valid_event_name(event->get_ref<const std::string&>())) return std::nullopt;
  return event->get<std::string>();
}

// A label, or none for "any target"; an unusable value is an error (the outer nullopt).
std::optional<std::optional<std::string>> target_label(const ipc::CommandCall& call) {
  const nlohmann::json* target = member(call, "target");
  // A missing target and a null target both mean any target; {"target": 3} is an error, while
  // {"target": "main"} gives a label.
  if (!target || target->is_null()) return std::optional<std::string>{};
  if (!target->is_string()) return std::nullopt;
  return std::optional<std::string>{target->get<std::string>()};
}

nlohmann::json payload_of(const ipc::CommandCall& call) {
  const nlohmann::json* payload = member(call, "payload");
  // A missing payload becomes JSON null.
  return payload ? *payload : nlohmann::json();
}

}  // namespace

EventModule::EventModule(Deliver to_page) : app::Plugin("event"), deliver_(std::move(to_page)) {
  add_command("listen", [this](ipc::CommandCall& call, const app::CallContext& context) {
    auto event = event_name(call);
    if (!event) return call.reply.reject(text::invalid_event);
    auto target = target_label(call);
    if (!target) return call.reply.reject(text::invalid_target);
    const nlohmann::json* handler = member(call, "handler");
    // Negative, fractional and non-numeric handlers are all rejected.
    if (!handler || !handler->is_number_unsigned()) return call.reply.reject(text::invalid_handler);
    // The listener belongs to the calling web view, taken from the context and never from the
    // arguments; the answer is its new id.
    call.reply.resolve(listeners_.listen(std::string(context.webview_label), std::move(*event), std::move(*target),
                                         handler->get<std::uint64_t>()));
  });
  add_command("unlisten", [this](ipc::CommandCall& call, const app::CallContext& context) {
    auto event = event_name(call);
    if (!event) return call.reply.reject(text::invalid_event);
    const nlohmann::json* id = member(call, "eventId");
    if (!id || !id->is_number_unsigned()) return call.reply.reject(text::invalid_listener);
    // Unlistening twice is harmless: the page may race its own cleanup.
    listeners_.unlisten(context.webview_label, *event, id->get<std::uint64_t>());
    call.reply.resolve(nullptr);
  });
  add_command("emit", [this](ipc::CommandCall& call, const app::CallContext&) {
    auto event = event_name(call);
    if (!event) return call.reply.reject(text::invalid_event);
    // Without a target, the event reaches every listener of that name.
    deliver(*event, payload_of(call), std::nullopt);
    call.reply.resolve(nullptr);
  });
  add_command("emit_to", [this](ipc::CommandCall& call, const app::CallContext&) {
    auto event = event_name(call);
    if (!event) return call.reply.reject(text::invalid_event);
    auto target = target_label(call);
    // emit_to needs a label, so a missing or null target, which target_label accepts as any
    // target, is rejected here.
    if (!target || !*target) return call.reply.reject(text::invalid_target);
    deliver(*event, payload_of(call), **target);
    call.reply.resolve(nullptr);
  });
}

void EventModule::deliver(std::string_view event, const nlohmann::json& payload,
                          std::optional<std::string_view> target) {
  std::map<std::string_view, nlohmann::json> per_webview;
  for (const Listener* listener : listeners_.reached(event, target)) {
    // Grouping sends each page one delivery for all of its listeners that the event reaches; two
    // listeners in "main" with handlers 7 and 9 and ids 1 and 2 give [[7,1],[9,2]].
    per_webview[listener->webview].push_back({listener->handler, listener->id});
  }
  if (per_webview.empty()) return;
  Delivery delivery{std::string(), std::string(event),
                    payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
  for (auto& [webview, targets] : per_webview) {
    // Only targets differs between web views; the event and the payload text are the same for each
    // of them.
    delivery.targets = targets.dump();
    deliver_(webview, delivery);
  }
}

}  // namespace shell::events
