// drag_source <path or URI>...: a window "drag source" of another program whose whole area drags
// its arguments as a text/uri-list, the way a file manager does (a path becomes its file: URI).
// After each drag it prints whether a drop took it.

#include <gtk/gtk.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> uris;

void give_uris(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
  std::vector<gchar*> list;
  for (auto& uri : uris) list.push_back(uri.data());
  list.push_back(nullptr);
  gtk_selection_data_set_uris(data, list.data());
}

void end_drag(GtkWidget*, GdkDragContext* drag, gpointer) {
  std::printf("%s\n", gdk_drag_drop_succeeded(drag) ? "dropped" : "not dropped");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument.find("://") != std::string::npos) {
      uris.push_back(argument);
    } else if (gchar* uri = g_filename_to_uri(argv[i], nullptr, nullptr)) {
      uris.emplace_back(uri);
      g_free(uri);
    }
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "drag source");
  gtk_window_set_default_size(GTK_WINDOW(window), 200, 200);
  GtkWidget* area = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), area);
  GtkTargetEntry target{const_cast<gchar*>("text/uri-list"), 0, 0};
  gtk_drag_source_set(area, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
  g_signal_connect(area, "drag-data-get", G_CALLBACK(give_uris), nullptr);
  g_signal_connect(area, "drag-end", G_CALLBACK(end_drag), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
