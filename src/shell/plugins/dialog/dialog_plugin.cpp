/*
 * Offers the page the open, save, message, ask and confirm commands. Each command parses its
 * arguments into a request and wraps it, together with its reply channel, in a DialogTurn. That
 * turn then enters the main window's line, so dialogs over the window come one at a time. A turn's
 * show runs the dialog; its callback replies to the page and then passes the turn on at the next
 * idle pass, while refuse rejects the turn with a given sentence. Paths picked in a chooser are
 * added to the runtime file scope before the page receives them.
 */
#include <utility>

#include "app/runtime.h"
#include "core/arguments.h"
#include "fs_scope/picked_paths.h"
#include "fs_scope/runtime_scope.h"
#include "main_loop/main_loop.h"
#include "plugins/builtin/builtin_plugins.h"
#include "plugins/dialog/dialog_requests.h"
#include "plugins/dialog/file_chooser.h"
#include "plugins/dialog/message_dialog.h"
#include "plugins/dialog/window_lines.h"

namespace shell::plugins {

namespace {

using Json = nlohmann::json;
using dialog::DialogTurn;
using dialog::Parsed;

// Every dialog is modal to the application's one window.
constexpr std::string_view parent_label = "main";

// What the user picked becomes reachable before the page hears of it.
void allow_picked(fs::RuntimeScope& scope, dialog::ChooserAction action, const std::vector<std::string>& paths) {
  // Each picked path widens the scope by its kind: the folder for an open_directory pick, the
  // single file otherwise. The return value is discarded.
  for (const std::string& path : paths) {
    // The chooser only hands out absolute paths, so a pattern can always name them.
    (void)(action == dialog::ChooserAction::open_directory ? fs::allow_picked_directory(scope, path)
                                                           : fs::allow_picked_file(scope, path));
  }
}

// The next dialog of the window shows once the loop is idle, when the answered one is gone.
void pass_turn(DialogTurn::Finished finished) { post_to_main_loop(std::move(finished)); }

// A chooser waiting in the window's line. It owns the parsed request, the page's reply and a share
// of the runtime file scope.
class ChooserTurn final : public DialogTurn {
 public:
  ChooserTurn(GtkWindow* parent, dialog::ChooserRequest request, ipc::ReplyChannel reply,
              std::shared_ptr<fs::RuntimeScope> scope)
      : parent_(parent), request_(std::move(request)), reply_(std::move(reply)), scope_(std::move(scope)) {}

  Dismiss show(Finished finished) override {
    // action and multiple are copied here because request_ is moved into the chooser call below.
    const auto action = request_.action;
    const bool multiple = request_.multiple;
    return dialog::show_file_chooser(
        parent_, std::move(request_),
        [reply = std::move(reply_), scope = std::move(scope_), action, multiple,
         finished = std::move(finished)](dialog::Picked picked) mutable {
          // Turns the pick into null, a single path or a list of paths.
          auto answer = dialog::chooser_answer(picked, multiple);
          if (!answer) {
            // A path that is not UTF-8 rejects the call, and the scope is left unwidened.
            reply.reject(answer.error());
          } else {
            // The scope is widened only when the answer succeeded, a scope is present and
            // something was picked.
            if (scope && picked) allow_picked(*scope, action, *picked);
            reply.resolve(std::move(*answer));
          }
          // Runs after either outcome, so a rejected answer still passes the turn on.
          pass_turn(std::move(finished));
        });
  }
  void refuse(std::string_view sentence) override { reply_.reject(std::string(sentence)); }

 private:
  GtkWindow* parent_;  // shown only while the window lives: its close ends the line
  dialog::ChooserRequest request_;
  ipc::ReplyChannel reply_;
  std::shared_ptr<fs::RuntimeScope> scope_;
};

class MessageTurn final : public DialogTurn {
 public:
  MessageTurn(GtkWindow* parent, dialog::MessageRequest request, dialog::MessageStyle style, ipc::ReplyChannel reply)
      : parent_(parent), request_(std::move(request)), style_(style), reply_(std::move(reply)) {}

  Dismiss show(Finished finished) override {
    return dialog::show_message_dialog(
        parent_, request_,
        [reply = std::move(reply_), style = style_, finished = std::move(finished)](bool accepted) mutable {
          // message resolves null, since it has only one button; ask and confirm resolve with
          // whether the user accepted.
          reply.resolve(style == dialog::MessageStyle::message ? Json(nullptr) : Json(accepted));
          pass_turn(std::move(finished));
        });
  }
  void refuse(std::string_view sentence) override { reply_.reject(std::string(sentence)); }

 private:
  GtkWindow* parent_;
  dialog::MessageRequest request_;
  dialog::MessageStyle style_;
  ipc::ReplyChannel reply_;
};

// The body shared by open and save, which differ only in their parser. An argument or parse error
// rejects at once, before the line is touched.
app::Command chooser_command(Parsed<dialog::ChooserRequest> (*parse)(const Json&)) {
  return [parse](ipc::CommandCall& call, const app::CallContext& context) {
    auto args = core::argument_object(call.payload);
    if (!args) return call.reply.reject(args.error());
    auto request = parse(*args);
    if (!request) return call.reply.reject(request.error());
    GtkWindow* parent = context.runtime.window(parent_label);
    // The turn takes a share of the runtime's file scope so that the pick can be allowed once it
    // arrives.
    dialog::enter_line(parent, std::make_unique<ChooserTurn>(parent, std::move(*request), std::move(call.reply),
                                                             context.runtime.handle().fs_scope));
  };
}

app::Command message_command(dialog::MessageStyle style) {
  return [style](ipc::CommandCall& call, const app::CallContext& context) {
    auto args = core::argument_object(call.payload);
    if (!args) return call.reply.reject(args.error());
    auto request = dialog::message_request(*args, style);
    if (!request) return call.reply.reject(request.error());
    GtkWindow* parent = context.runtime.window(parent_label);
    dialog::enter_line(parent,
                       std::make_unique<MessageTurn>(parent, std::move(*request), style, std::move(call.reply)));
  };
}

class DialogPlugin final : public app::Plugin {
 public:
  DialogPlugin() : app::Plugin("dialog") {
    add_command("open", chooser_command(dialog::open_request));
    add_command("save", chooser_command(dialog::save_request));
    add_command("message", message_command(dialog::MessageStyle::message));
    add_command("ask", message_command(dialog::MessageStyle::ask));
    // The three message commands share one body and differ only by style, which sets the default
    // buttons and the kind of reply value.
    add_command("confirm", message_command(dialog::MessageStyle::confirm));
  }

  std::expected<void, std::string> start(app::Runtime&) override {
    // Sets up the window-close watching from window_lines when the plugin starts.
    dialog::watch_window_closes();
    return {};
  }
};

}  // namespace

std::unique_ptr<app::Plugin> make_dialog_plugin() { return std::make_unique<DialogPlugin>(); }

}  // namespace shell::plugins
