/*
 * Builds the "app" plugin. Its constructor registers immediate commands that read the package and
 * configuration from the call's runtime. It also registers two commands that record or remove
 * handlers in an AppListeners keyed by the calling view's label and the event name.
 * bundle_type_name turns the detected package type into the text bundle_type answers.
 */
#include "core/app_module.h"

#include "app/runtime.h"
#include "context/application_context.h"
#include "core/command_adapter.h"

namespace shell::core {

namespace text {
inline constexpr std::string_view unknown_listener = "no such listener for this event";
}  // namespace text

// An unknown package type gives nullopt, which bundle_type answers as JSON null.
std::optional<std::string_view> bundle_type_name(std::optional<context::PackageType> type) {
  if (!type) return std::nullopt;
  switch (*type) {
    case context::PackageType::app_image: return "appimage";
    case context::PackageType::deb: return "deb";
    case context::PackageType::rpm: return "rpm";
  }
  // Reached only for a type value outside the three listed.
  return std::nullopt;
}

void AppListeners::add(std::string_view webview, std::string_view event, std::uint32_t handler) {
  // operator[] creates the handler set on first use, and registering the same handler twice keeps
  // one entry.
  handlers_[{std::string(webview), std::string(event)}].insert(handler);
}

bool AppListeners::remove(std::string_view webview, std::string_view event, std::uint32_t handler) {
  auto found = handlers_.find({std::string(webview), std::string(event)});
  if (found == handlers_.end() || found->second.erase(handler) == 0) return false;
  // An emptied set is erased, so handlers_ holds only keys that still have handlers; has and
  // remove treat a missing key as no handler.
  if (found->second.empty()) handlers_.erase(found);
  return true;
}

bool AppListeners::has(std::string_view webview, std::string_view event, std::uint32_t handler) const {
  auto found = handlers_.find({std::string(webview), std::string(event)});
  return found != handlers_.end() && found->second.contains(handler);
}

namespace {

class AppModule final : public app::Plugin {
 public:
  AppModule() : Plugin("app") {
    add_command("name", immediate([](const nlohmann::json&, const app::CallContext& call) -> ipc::Answer {
      return call.runtime.context().package.name;
    }));
    add_command("version", immediate([](const nlohmann::json&, const app::CallContext& call) -> ipc::Answer {
      return call.runtime.context().package.version.to_string();
    }));
    add_command("identifier", immediate([](const nlohmann::json&, const app::CallContext& call) -> ipc::Answer {
      return call.runtime.context().config.identifier;
    }));
    add_command("shell_version", immediate([](const nlohmann::json&, const app::CallContext&) -> ipc::Answer {
      return std::string(shell_version);
    }));
    add_command("bundle_type", immediate([](const nlohmann::json&, const app::CallContext&) -> ipc::Answer {
      auto name = bundle_type_name(context::package_type());
      return name ? nlohmann::json(*name) : nlohmann::json(nullptr);
    }));
    // The lambda keeps this, and the handlers live in listeners_ of this plugin, so they last only
    // as long as the AppModule.
    add_command("register_listener", immediate([this](const nlohmann::json& args, const app::CallContext& call) -> ipc::Answer {
      auto event = text_argument(args, "event");
      if (!event) return refused(event);
      auto handler = id_argument(args, "handler");
      if (!handler) return refused(handler);
      // Keying by the calling view's label keeps views apart. If view "main" registers handler 3
      // for event "x", then remove_listener {x, 3} from view "other" finds nothing and is refused.
      listeners_.add(call.webview_label, *event, *handler);
      return nullptr;
    }));
    add_command("remove_listener", immediate([this](const nlohmann::json& args, const app::CallContext& call) -> ipc::Answer {
      auto event = text_argument(args, "event");
      if (!event) return refused(event);
      auto id = id_argument(args, "id");
      if (!id) return refused(id);
      // Unlike registering, which always succeeds, removing a handler that was never registered
      // for this view and event is answered with a rejection.
      if (!listeners_.remove(call.webview_label, *event, *id)) return std::unexpected(nlohmann::json(text::unknown_listener));
      return nullptr;
    }));
  }

 private:
  AppListeners listeners_;
};

}  // namespace

// Each call makes a separate module with its own, initially empty, listener table.
std::unique_ptr<app::Plugin> make_app_module() { return std::make_unique<AppModule>(); }

}  // namespace shell::core
