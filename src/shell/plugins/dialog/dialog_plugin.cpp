#include <utility>

#include "app/runtime.h"
#include "core/arguments.h"
#include "fs_scope/picked_paths.h"
#include "fs_scope/runtime_scope.h"
#include "plugins/builtin/builtin_plugins.h"
#include "plugins/dialog/dialog_requests.h"
#include "plugins/dialog/file_chooser.h"
#include "plugins/dialog/message_dialog.h"

namespace shell::plugins {

namespace {

using Json = nlohmann::json;
using dialog::Parsed;

// Every dialog is modal to the application's one window.
constexpr std::string_view parent_label = "main";

// What the user picked becomes reachable before the page hears of it.
void allow_picked(fs::RuntimeScope& scope, dialog::ChooserAction action, const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    // The chooser only hands out absolute paths, so a pattern can always name them.
    (void)(action == dialog::ChooserAction::open_directory ? fs::allow_picked_directory(scope, path)
                                                           : fs::allow_picked_file(scope, path));
  }
}

app::Command chooser_command(Parsed<dialog::ChooserRequest> (*parse)(const Json&)) {
  return [parse](ipc::CommandCall& call, const app::CallContext& context) {
    auto args = core::argument_object(call.payload);
    if (!args) return call.reply.reject(args.error());
    auto request = parse(*args);
    if (!request) return call.reply.reject(request.error());
    const auto action = request->action;
    const bool multiple = request->multiple;
    auto scope = context.runtime.handle().fs_scope;
    dialog::show_file_chooser(
        context.runtime.window(parent_label), std::move(*request),
        [reply = std::move(call.reply), scope, action, multiple](dialog::Picked picked) mutable {
          auto answer = dialog::chooser_answer(picked, multiple);
          if (!answer) return reply.reject(answer.error());
          if (scope && picked) allow_picked(*scope, action, *picked);
          reply.resolve(std::move(*answer));
        });
  };
}

app::Command message_command(dialog::MessageStyle style) {
  return [style](ipc::CommandCall& call, const app::CallContext& context) {
    auto args = core::argument_object(call.payload);
    if (!args) return call.reply.reject(args.error());
    auto request = dialog::message_request(*args, style);
    if (!request) return call.reply.reject(request.error());
    dialog::show_message_dialog(context.runtime.window(parent_label), *request,
                                [reply = std::move(call.reply), style](bool accepted) mutable {
                                  reply.resolve(style == dialog::MessageStyle::message ? Json(nullptr) : Json(accepted));
                                });
  };
}

class DialogPlugin final : public app::Plugin {
 public:
  DialogPlugin() : app::Plugin("dialog") {
    add_command("open", chooser_command(dialog::open_request));
    add_command("save", chooser_command(dialog::save_request));
    add_command("message", message_command(dialog::MessageStyle::message));
    add_command("ask", message_command(dialog::MessageStyle::ask));
    add_command("confirm", message_command(dialog::MessageStyle::confirm));
  }
};

}  // namespace

std::unique_ptr<app::Plugin> make_dialog_plugin() { return std::make_unique<DialogPlugin>(); }

}  // namespace shell::plugins
