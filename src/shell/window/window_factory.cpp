/*
 * Builds a top-level GTK window from the window settings and icon, puts the given content in it
 * and shows it when the settings ask.
 */
#include "window/window_factory.h"

#include "gobject_ptr.h"

namespace shell::window {

namespace {

void set_size_limits(GtkWindow* window, const context::WindowSettings& settings) {
  GdkGeometry geometry{};
  int hints = 0;
  if (settings.minWidth || settings.minHeight) {
    // One bound alone is enough; the other axis then gets a minimum of 0, e.g. minWidth 400 alone
    // gives 400x0.
    geometry.min_width = static_cast<int>(settings.minWidth.value_or(0.0));
    geometry.min_height = static_cast<int>(settings.minHeight.value_or(0.0));
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (settings.maxWidth || settings.maxHeight) {
    // An unset maximum becomes G_MAXSHORT (32767), e.g. maxHeight 600 alone gives 32767x600.
    geometry.max_width = static_cast<int>(settings.maxWidth.value_or(G_MAXSHORT));
    geometry.max_height = static_cast<int>(settings.maxHeight.value_or(G_MAXSHORT));
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints) gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
}

void set_icon(GtkWindow* window, const context::WindowIcon& icon) {
  // The pixel data must be exactly width*height*4 bytes, e.g. 32x32 needs 4096; a mismatch or a
  // zero width keeps the default icon.
  if (icon.rgba.size() != std::size_t{icon.width} * icon.height * 4 || icon.width == 0) return;
  // With no destroy function the pixbuf points into icon.rgba without a copy, so the icon's bytes
  // must stay alive while the pixbuf is in use.
  auto pixbuf = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_data(
      icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width), static_cast<int>(icon.height),
      static_cast<int>(icon.width * 4), nullptr, nullptr));
  gtk_window_set_icon(window, pixbuf.get());
}

}  // namespace

GtkWindow* create_window(const context::WindowSettings& settings, const context::WindowIcon& icon,
                         GtkWidget* content) {
  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window, settings.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(settings.width), static_cast<int>(settings.height));
  set_size_limits(window, settings);
  gtk_window_set_resizable(window, settings.resizable);
  gtk_window_set_decorated(window, settings.decorations);
  gtk_window_set_deletable(window, settings.closable);
  gtk_window_set_skip_taskbar_hint(window, settings.skipTaskbar);
  gtk_window_set_keep_above(window, settings.alwaysOnTop);
  gtk_window_set_keep_below(window, settings.alwaysOnBottom);
  gtk_window_set_accept_focus(window, settings.focusable);
  gtk_window_set_focus_on_map(window, settings.focus);
  if (settings.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  // A position needs both coordinates; one alone is ignored.
  if (settings.x && settings.y) gtk_window_move(window, static_cast<int>(*settings.x), static_cast<int>(*settings.y));
  set_icon(window, icon);
  if (settings.maximized) gtk_window_maximize(window);
  if (settings.fullscreen) gtk_window_fullscreen(window);
  gtk_container_add(GTK_CONTAINER(window), content);
  // The content is shown on its own, since the window itself may stay hidden.
  gtk_widget_show(content);
  if (settings.visible) {
    gtk_widget_show(GTK_WIDGET(window));
    // A window that is not visible comes back unshown, and focus is taken only when it is shown.
    if (settings.focus) gtk_window_present(window);
  }
  return window;
}

}  // namespace shell::window
