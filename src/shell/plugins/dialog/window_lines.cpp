#include "plugins/dialog/window_lines.h"

#include "plugins/dialog/dialog_requests.h"

namespace shell::dialog {
namespace {

constexpr const char* line_key = "parchmint-modal-line";

using LineRef = std::shared_ptr<ModalLine>;

ModalLine* line_of(GtkWindow* window) {
  auto* line = static_cast<LineRef*>(g_object_get_data(G_OBJECT(window), line_key));
  return line ? line->get() : nullptr;
}

void on_destroy(GtkWidget* window, gpointer) {
  if (ModalLine* line = line_of(GTK_WINDOW(window))) line->close();
}

ModalLine& line_for(GtkWindow* window) {
  if (ModalLine* line = line_of(window)) return *line;
  auto* line = new LineRef(ModalLine::make());
  g_object_set_data_full(G_OBJECT(window), line_key, line, [](gpointer data) { delete static_cast<LineRef*>(data); });
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), nullptr);
  return **line;
}

// Before GTK sees a close request: the window's dialogs go first, so that no grab of theirs
// keeps the close from the window.
void on_event(GdkEvent* event, gpointer) {
  if (event->type == GDK_DELETE && event->any.window) {
    gpointer widget = nullptr;
    gdk_window_get_user_data(event->any.window, &widget);
    if (widget && GTK_IS_WINDOW(widget)) {
      if (ModalLine* line = line_of(GTK_WINDOW(widget))) line->close();
    }
  }
  gtk_main_do_event(event);
}

}  // namespace

void enter_line(GtkWindow* parent, std::unique_ptr<DialogTurn> turn) {
  if (!parent) return turn->refuse(text::window_closed);
  line_for(parent).enter(std::move(turn));
}

// GTK's own handler stays the one that handles every event, now called from here.
void watch_window_closes() { gdk_event_handler_set(on_event, nullptr, nullptr); }

}  // namespace shell::dialog
