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
};

GtkFileChooserAction gtk_action(ChooserAction action) {
  switch (action) {
    case ChooserAction::open_directory: return GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    case ChooserAction::save: return GTK_FILE_CHOOSER_ACTION_SAVE;
    case ChooserAction::open_file: break;
  }
  return GTK_FILE_CHOOSER_ACTION_OPEN;
}

Picked chosen_files(GtkFileChooser* chooser) {
  std::vector<std::string> paths;
  GSList* names = gtk_file_chooser_get_filenames(chooser);
  for (GSList* name = names; name; name = name->next) paths.emplace_back(static_cast<const char*>(name->data));
  g_slist_free_full(names, g_free);
  return paths;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* chooser = static_cast<GtkChooser*>(data);
  Picked picked = response == GTK_RESPONSE_ACCEPT ? chosen_files(GTK_FILE_CHOOSER(dialog)) : std::nullopt;
  auto done = std::move(chooser->done);
  // The chooser is still emitting its signal: it goes once the loop is idle again.
  post_to_main_loop([chooser] { delete chooser; });
  done(std::move(picked));
}

void show_gtk_chooser(GtkWindow* parent, const ChooserRequest& request, PickedHandler done) {
  auto native = GObjectPtr<GtkFileChooserNative>::adopt(
      gtk_file_chooser_native_new(request.title.c_str(), parent, gtk_action(request.action), nullptr, nullptr));
  auto* chooser = GTK_FILE_CHOOSER(native.get());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native.get()), TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_select_multiple(chooser, request.multiple);
  if (request.action == ChooserAction::save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  for (const FileFilter& filter : request.filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();  // floating: the chooser takes it
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const std::string& pattern : filter.patterns) gtk_file_filter_add_pattern(gtk_filter, pattern.c_str());
    gtk_file_chooser_add_filter(chooser, gtk_filter);
  }
  if (request.folder) gtk_file_chooser_set_current_folder(chooser, request.folder->c_str());
  if (request.name) gtk_file_chooser_set_current_name(chooser, request.name->c_str());
  auto* watch = new GtkChooser{native, std::move(done)};
  g_signal_connect(native.get(), "response", G_CALLBACK(on_response), watch);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native.get()));
}

}  // namespace

void show_file_chooser(GtkWindow* parent, ChooserRequest request, PickedHandler done) {
  // The parent may close while the portal is asked: the fallback then opens without one.
  struct Pending {
    GWeakRef parent;
    ChooserRequest request;
    PickedHandler done;
    ~Pending() { g_weak_ref_clear(&parent); }
  };
  auto pending = std::make_shared<Pending>();
  g_weak_ref_init(&pending->parent, parent);
  pending->request = std::move(request);
  pending->done = std::move(done);
  show_portal_chooser(parent, pending->request, [pending](std::optional<Picked> answer) {
    if (answer) return pending->done(std::move(*answer));
    auto window = GObjectPtr<GtkWindow>::adopt(static_cast<GtkWindow*>(g_weak_ref_get(&pending->parent)));
    show_gtk_chooser(window.get(), pending->request, std::move(pending->done));
  });
}

}  // namespace shell::dialog
