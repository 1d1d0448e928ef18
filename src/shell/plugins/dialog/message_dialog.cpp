/*
 * Shows a GTK message dialog for a request and reports its answer through the caller's callback.
 * The callback sits in a heap watch tied to the response signal and freed by that signal's destroy
 * notifier. The returned dismissal holds only a weak pointer and sends a delete-event response, so
 * a dismissal takes the same path as a click and answers false.
 */
#include "plugins/dialog/message_dialog.h"

#include <utility>

#include "gobject_ptr.h"

namespace shell::dialog {
namespace {

struct MessageWatch {
  std::move_only_function<void(bool)> done;
};

// Info and any kind other than warning or error fall back to GTK's info icon.
GtkMessageType message_type(MessageKind kind) {
  switch (kind) {
    case MessageKind::warning: return GTK_MESSAGE_WARNING;
    case MessageKind::error: return GTK_MESSAGE_ERROR;
    case MessageKind::info: break;
  }
  return GTK_MESSAGE_INFO;
}

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* watch = static_cast<MessageWatch*>(data);
  // The callback is exchanged out before it runs, so any later response calls nothing. Destroying
  // the dialog drops the signal handler, whose notifier frees the watch.
  if (watch->done) std::exchange(watch->done, nullptr)(response == GTK_RESPONSE_OK);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

DialogTurn::Dismiss show_message_dialog(GtkWindow* parent, const MessageRequest& request,
                                        std::move_only_function<void(bool)> done) {
  GtkWidget* dialog = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             message_type(request.kind), GTK_BUTTONS_NONE, "%s", request.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
  if (request.cancel_label) {
    gtk_dialog_add_button(GTK_DIALOG(dialog), literal_label(*request.cancel_label).c_str(), GTK_RESPONSE_CANCEL);
  }
  gtk_dialog_add_button(GTK_DIALOG(dialog), literal_label(request.ok_label).c_str(), GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_response), new MessageWatch{std::move(done)},
                        [](gpointer data, GClosure*) { delete static_cast<MessageWatch*>(data); }, GConnectFlags{});
  gtk_widget_show(dialog);
  return [shown = GWeakPtr<GtkWidget>(dialog)] {
    if (auto widget = shown.get()) gtk_dialog_response(GTK_DIALOG(widget.get()), GTK_RESPONSE_DELETE_EVENT);
  };
}

}  // namespace shell::dialog
