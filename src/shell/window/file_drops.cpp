#include "window/file_drops.h"

#include "gobject_ptr.h"

namespace shell::window {

namespace {

// The engine fetches a drag's data while it hovers; only a drop that follows makes it count.
// One drag happens at a time, so one slot holds the data of the current one. A drag the page
// started has a source widget in this process: whatever it carries, it is the page's own data and
// never the user's choice of a file, so only drags from other programs are watched.
struct DropWatch {
  std::function<void(const std::vector<DroppedPath>&)> report;
  GdkDragContext* drag = nullptr;
  std::vector<std::string> uris;
};

void on_data_received(GtkWidget*, GdkDragContext* drag, gint, gint, GtkSelectionData* data, guint, guint,
                      gpointer watch_data) {
  auto* watch = static_cast<DropWatch*>(watch_data);
  if (gtk_drag_get_source_widget(drag) != nullptr) return;
  GStrvPtr uris(gtk_selection_data_get_uris(data));
  if (!uris) return;
  watch->drag = drag;
  watch->uris.clear();
  for (char** uri = uris.get(); *uri; ++uri) watch->uris.emplace_back(*uri);
}

gboolean on_drop(GtkWidget*, GdkDragContext* drag, gint, gint, guint, gpointer watch_data) {
  auto* watch = static_cast<DropWatch*>(watch_data);
  if (watch->drag == drag && !watch->uris.empty() && gtk_drag_get_source_widget(drag) == nullptr) {
    auto paths = dropped_paths(watch->uris);
    if (!paths.empty()) watch->report(paths);
  }
  watch->drag = nullptr;
  watch->uris.clear();
  return FALSE;  // the web view handles the drop itself
}

}  // namespace

void report_file_drops(GtkWidget* widget, std::function<void(const std::vector<DroppedPath>&)> report) {
  auto* watch = new DropWatch{std::move(report), nullptr, {}};
  g_object_set_data_full(G_OBJECT(widget), "parchmint-drop-watch", watch,
                         [](gpointer data) { delete static_cast<DropWatch*>(data); });
  g_signal_connect(widget, "drag-data-received", G_CALLBACK(on_data_received), watch);
  g_signal_connect(widget, "drag-drop", G_CALLBACK(on_drop), watch);
}

}  // namespace shell::window
