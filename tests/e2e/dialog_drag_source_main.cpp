// Another program the user drags files from: a window "Drag source" that offers its arguments
// as a text/uri-list drag, the way a file manager does.

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace {

struct Offer {
  std::vector<std::string> uris;
  std::vector<char*> list;  // NULL-terminated view over `uris`
};

void on_drag_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer offer) {
  gtk_selection_data_set_uris(data, static_cast<Offer*>(offer)->list.data());
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  Offer offer;
  for (int i = 1; i < argc; ++i) {
    char* uri = g_filename_to_uri(argv[i], nullptr, nullptr);
    if (!uri) return 2;
    offer.uris.emplace_back(uri);
    g_free(uri);
  }
  for (std::string& uri : offer.uris) offer.list.push_back(uri.data());
  offer.list.push_back(nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Drag source");
  gtk_window_set_default_size(GTK_WINDOW(window), 300, 200);
  GtkWidget* area = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(area), gtk_label_new("drag me"));
  gtk_container_add(GTK_CONTAINER(window), area);
  static const GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
  gtk_drag_source_set(area, GDK_BUTTON1_MASK, targets, 1, GDK_ACTION_COPY);
  g_signal_connect(area, "drag-data-get", G_CALLBACK(on_drag_data_get), &offer);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
