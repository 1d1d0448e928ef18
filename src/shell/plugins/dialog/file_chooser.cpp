/*
 * Shows a file chooser for a request and hands the handler either the picked paths or none. The
 * desktop portal's chooser is tried first. When it gives no answer at all, the GTK native chooser
 * opens instead, over the parent if that window still exists. The returned Dismiss calls the
 * dismiss of whichever chooser is open at that moment, and a second call does nothing.
 */
#include "plugins/dialog/file_chooser.h"

#include <memory>
#include <utility>

#include "gobject_ptr.h"
#include "main_loop/main_loop.h"
#include "plugins/dialog/portal_chooser.h"

namespace shell::dialog {
namespace {

struct GtkChooser {
  GObjectPtr<GtkFileChooserNative> native;
  PickedHandler done;
  // The self-reference keeps the record alive while GLib's signal holds only its raw address;
  // answer releases it.
  std::shared_ptr<GtkChooser> self;  // the record lives while the chooser is open
};

void answer(GtkChooser& chooser, Picked picked) {
  // done is emptied on the first answer, so a later response or dismiss does nothing.
  if (!chooser.done) return;
  auto done = std::exchange(chooser.done, nullptr);
  // Disconnects using the same data pointer that was connected, so no further response reaches the
  // record.
  g_signal_handlers_disconnect_by_data(chooser.native.get(), &chooser);
  // The chooser may still be emitting its signal: the record goes once the loop is idle again.
  post_to_main_loop([record = std::move(chooser.self)] {});
  // The record still lives here, because the posted task holds it until the loop runs that task.
  done(std::move(picked));
}

GtkFileChooserAction gtk_action(ChooserAction action) {
  switch (action) {
    case ChooserAction::open_directory: return GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    case ChooserAction::save: return GTK_FILE_CHOOSER_ACTION_SAVE;
    case ChooserAction::open_file: break;
  }
  // open_file, and any value the switch does not list, maps to the plain open action.
  return GTK_FILE_CHOOSER_ACTION_OPEN;
}

Picked chosen_files(GtkFileChooser* chooser) {
  std::vector<std::string> paths;
  // GTK returns a new list of newly allocated names. They are copied out, then the list is freed
  // together with its strings.
  GSList* names = gtk_file_chooser_get_filenames(chooser);
  for (GSList* name = names; name; name = name->next) paths.emplace_back(static_cast<const char*>(name->data));
  g_slist_free_full(names, g_free);
  return paths;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Only an accept yields paths; a cancel or a closed dialog answers none.
  answer(*static_cast<GtkChooser*>(data),
         response == GTK_RESPONSE_ACCEPT ? chosen_files(GTK_FILE_CHOOSER(dialog)) : std::nullopt);
}

DialogTurn::Dismiss show_gtk_chooser(GtkWindow* parent, const ChooserRequest& request, PickedHandler done) {
  auto native = GObjectPtr<GtkFileChooserNative>::adopt(
      gtk_file_chooser_native_new(request.title.c_str(), parent, gtk_action(request.action), nullptr, nullptr));
  auto* chooser = GTK_FILE_CHOOSER(native.get());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native.get()), TRUE);
  // Restricted to local files, so every pick comes back as a filename.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_select_multiple(chooser, request.multiple);
  // A save asks before replacing a file that already exists.
  if (request.action == ChooserAction::save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  for (const FileFilter& filter : request.filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();  // floating: the chooser takes it
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const std::string& pattern : filter.patterns) gtk_file_filter_add_pattern(gtk_filter, pattern.c_str());
    gtk_file_chooser_add_filter(chooser, gtk_filter);
  }
  if (request.folder) gtk_file_chooser_set_current_folder(chooser, request.folder->c_str());
  if (request.name) gtk_file_chooser_set_current_name(chooser, request.name->c_str());
  auto record = std::make_shared<GtkChooser>(GtkChooser{native, std::move(done), nullptr});
  // The self-reference is set after construction, since the shared pointer exists only from then
  // on.
  record->self = record;
  g_signal_connect(native.get(), "response", G_CALLBACK(on_response), record.get());
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native.get()));
  // Holds only a weak pointer so the dismiss does not keep a finished chooser alive. While the
  // chooser is still open, it hides the dialog and answers none.
  return [open = std::weak_ptr<GtkChooser>(record)] {
    auto chooser = open.lock();
    if (!chooser || !chooser->done) return;
    gtk_native_dialog_hide(GTK_NATIVE_DIALOG(chooser->native.get()));
    answer(*chooser, std::nullopt);
  };
}

}  // namespace

DialogTurn::Dismiss show_file_chooser(GtkWindow* parent, ChooserRequest request, PickedHandler done) {
  // The parent may close while the portal is asked: the fallback then opens without one.
  struct Pending {
    GWeakRef parent;
    ChooserRequest request;
    PickedHandler done;
    DialogTurn::Dismiss dismiss;  // of the chooser that is open now, the portal's or GTK's
    ~Pending() { g_weak_ref_clear(&parent); }
  };
  auto pending = std::make_shared<Pending>();
  g_weak_ref_init(&pending->parent, parent);
  pending->request = std::move(request);
  pending->done = std::move(done);
  pending->dismiss = show_portal_chooser(parent, pending->request, [pending](std::optional<Picked> answer) {
    // Any answer from the portal, a cancel included, goes straight to the handler. Only having no
    // answer at all falls back to GTK.
    if (answer) return pending->done(std::move(*answer));
    // The weak ref gives a new reference, or null when the parent closed meanwhile, in which case
    // the GTK chooser opens without a parent.
    auto window = GObjectPtr<GtkWindow>::adopt(static_cast<GtkWindow*>(g_weak_ref_get(&pending->parent)));
    pending->dismiss = show_gtk_chooser(window.get(), pending->request, std::move(pending->done));
  });
  // Holds the record: once GTK's chooser stands in for the portal's, nothing else does.
  return [pending] {
    // The dismiss is emptied before the call, so a second dismiss does nothing.
    if (pending->dismiss) std::exchange(pending->dismiss, nullptr)();
  };
}

}  // namespace shell::dialog
