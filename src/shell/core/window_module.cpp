/*
 * Builds the "window" module, whose commands each find a GTK window from an optional "label"
 * argument and then query or change it. on_window turns a per-window function into an immediate
 * command: it reads the label, falls back to the caller's own window, looks the window up in the
 * runtime and refuses an unknown label before the function runs. The small factories flag,
 * state_flag and act wrap GTK getters, GDK state bits and GTK actions into that shape. Geometry is
 * passed to the physical_* helpers together with the widget's scale factor. get_all_windows is the
 * one command registered without the label lookup.
 */
#include "core/window_module.h"

#include <vector>

#include <gtk/gtk.h>

#include "app/runtime.h"
#include "core/command_adapter.h"
#include "core/geometry.h"

namespace shell::core {

namespace {

using Json = nlohmann::json;
using WindowCommand = std::function<ipc::Answer(GtkWindow*, const Json& args, const app::CallContext&)>;

// optional_text_argument gives an error for a label that cannot be used, which is refused as it
// stands; otherwise it gives an optional text, where none means the caller's own window.
ImmediateCommand on_window(WindowCommand run) {
  return [run = std::move(run)](const Json& args, const app::CallContext& call) -> ipc::Answer {
    auto label = optional_text_argument(args, "label");
    if (!label) return refused(label);
    // The view points either into the local label or into the call's window_label, and both live
    // until run returns.
    std::string_view wanted = label->has_value() ? std::string_view(**label) : call.window_label;
    GtkWindow* window = call.runtime.window(wanted);
    // An unknown label answers the error text followed by the label, for example "no window has
    // the label " plus "settings", and run is never called.
    if (!window) return std::unexpected(Json(std::string(text::unknown_window) + std::string(wanted)));
    return run(window, args, call);
  };
}

// Comparing with FALSE turns any nonzero gboolean into JSON true rather than into a number.
WindowCommand flag(gboolean (*query)(GtkWindow*)) {
  return [query](GtkWindow* window, const Json&, const app::CallContext&) -> ipc::Answer { return query(window) != FALSE; };
}

WindowCommand state_flag(GdkWindowState bit) {
  return [bit](GtkWindow* window, const Json&, const app::CallContext&) -> ipc::Answer {
    // A window that has not been realized has no GdkWindow yet, so every state bit reads as false
    // for it instead of a null GdkWindow being queried.
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    return gdk != nullptr && (gdk_window_get_state(gdk) & bit) != 0;
  };
}

// The action is only a request to GTK, so the null answer does not mean the change has already
// happened.
WindowCommand act(void (*action)(GtkWindow*)) {
  return [action](GtkWindow* window, const Json&, const app::CallContext&) -> ipc::Answer {
    action(window);
    return nullptr;
  };
}

// The widget's integer scale factor, for example 2 on a doubled display; every size and position
// below passes it to the physical_* helpers together with logical GTK values.
int scale_of(GtkWindow* window) { return gtk_widget_get_scale_factor(GTK_WIDGET(window)); }

// The frame (decorations included) in logical pixels; the client area while there is no frame yet.
GdkRectangle frame_of(GtkWindow* window) {
  GdkRectangle rect{0, 0, 0, 0};
  // Frame extents need a GdkWindow, so before realization the window's requested position and size
  // are used instead.
  if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window))) {
    gdk_window_get_frame_extents(gdk, &rect);
  } else {
    gtk_window_get_position(window, &rect.x, &rect.y);
    gtk_window_get_size(window, &rect.width, &rect.height);
  }
  return rect;
}

MonitorInfo monitor_info(GdkMonitor* monitor) {
  MonitorInfo info;
  // A monitor without a model text keeps the default name.
  if (const char* model = gdk_monitor_get_model(monitor)) info.name = model;
  GdkRectangle rect;
  // The one rect is refilled by each GDK call, so geometry must be copied out before the work area
  // overwrites it.
  gdk_monitor_get_geometry(monitor, &rect);
  info.geometry = {rect.x, rect.y, rect.width, rect.height};
  gdk_monitor_get_workarea(monitor, &rect);
  info.work_area = {rect.x, rect.y, rect.width, rect.height};
  info.scale = gdk_monitor_get_scale_factor(monitor);
  return info;
}

std::vector<MonitorInfo> all_monitors(GdkDisplay* display) {
  std::vector<MonitorInfo> monitors;
  // Monitors are listed in GDK's index order; monitor_from_point relies on the indices of this
  // vector.
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i)
    monitors.push_back(monitor_info(gdk_display_get_monitor(display, i)));
  return monitors;
}

// A null monitor answers JSON null instead of a monitor object.
Json monitor_or_null(GdkMonitor* monitor) { return monitor ? monitor_json(monitor_info(monitor)) : Json(nullptr); }

bool prefers_dark(GtkWindow* window) {
  GtkSettings* settings = gtk_widget_get_settings(GTK_WIDGET(window));
  gboolean dark = FALSE;
  char* theme = nullptr;
  // g_object_get hands out its own copy of the theme name, which must be freed.
  g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name", &theme, nullptr);
  std::string_view name = theme ? theme : "";
  // For example "Adwaita-dark" or "Adwaita:dark" count as dark, and "Adwaita" counts as dark only
  // when the application asks for the dark variant.
  bool result = dark || name.ends_with("-dark") || name.ends_with(":dark") || name.ends_with("-Dark");
  // The result is computed before the free, because name is a view into theme.
  g_free(theme);
  return result;
}

class WindowModule final : public app::Plugin {
 public:
  // window() wraps each function in on_window and immediate, so every command registered through
  // it runs with a window that has already been found.
  WindowModule() : Plugin("window") {
    window("inner_size", [](GtkWindow* w, const Json&, const app::CallContext&) -> ipc::Answer {
      int width = 0, height = 0;
      // gtk_window_get_size gives the client area without decorations, in logical pixels; at scale
      // 2 a window of 800x600 reaches physical_size as 800, 600 and 2.
      gtk_window_get_size(w, &width, &height);
      return physical_size(width, height, scale_of(w));
    });
    window("outer_size", [](GtkWindow* w, const Json&, const app::CallContext&) -> ipc::Answer {
      auto frame = frame_of(w);
      return physical_size(frame.width, frame.height, scale_of(w));
    });
    window("inner_position", [](GtkWindow* w, const Json&, const app::CallContext&) -> ipc::Answer {
      int x = 0, y = 0;
      // gdk_window_get_origin gives the screen origin of the client area; before realization the
      // requested window position is used instead.
      if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w))) gdk_window_get_origin(gdk, &x, &y);
      else gtk_window_get_position(w, &x, &y);
      return physical_position(x, y, scale_of(w));
    });
    window("outer_position", [](GtkWindow* w, const Json&, const app::CallContext&) -> ipc::Answer {
      auto frame = frame_of(w);
      return physical_position(frame.x, frame.y, scale_of(w));
    });
    window("cursor_position", [](GtkWindow* w, const Json&, const app::CallContext&) -> ipc::Answer {
      GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w));
      int x = 0, y = 0;
      // Without a default seat or a pointer, the answer stays at 0,0; the window's scale converts
      // it, not that of the monitor under the pointer.
      if (GdkSeat* seat = gdk_display_get_default_seat(display))
        if (GdkDevice* pointer = gdk_seat_get_pointer(seat)) gdk_device_get_position(pointer, nullptr, &x, &y);
      return physical_position(x, y, scale_of(w));
    });
    window("scale_factor", [](GtkWindow* w, const Json&, const app::CallContext&) -> ipc::Answer { return scale_of(w); });
    window("title", [](GtkWindow* w, const Json&, const app::CallContext&) -> ipc::Answer {
      const char* title = gtk_window_get_title(w);
      // A window without a title answers the empty text, not null.
      return std::string(title ? title : "");
    });
    window("theme", [](GtkWindow* w, const Json&, const app::CallContext&) -> ipc::Answer {
      return prefers_dark(w) ? "dark" : "light";
    });
    window("is_maximized", flag(gtk_window_is_maximized));
    window("is_focused", flag(gtk_window_is_active));
    window("is_decorated", flag(gtk_window_get_decorated));
    window("is_resizable", flag(gtk_window_get_resizable));
    window("is_closable", flag(gtk_window_get_deletable));
    // GTK can maximize exactly the windows it lets the user resize.
    window("is_maximizable", flag(gtk_window_get_resizable));
    // Answers true for every window, without asking GTK.
    window("is_minimizable", [](GtkWindow*, const Json&, const app::CallContext&) -> ipc::Answer { return true; });
    // These three come from GDK state bits, so an unrealized window answers false for each of
    // them.
    window("is_minimized", state_flag(GDK_WINDOW_STATE_ICONIFIED));
    window("is_fullscreen", state_flag(GDK_WINDOW_STATE_FULLSCREEN));
    window("is_always_on_top", state_flag(GDK_WINDOW_STATE_ABOVE));
    window("is_visible", [](GtkWindow* w, const Json&, const app::CallContext&) -> ipc::Answer {
      return gtk_widget_get_visible(GTK_WIDGET(w)) != FALSE;
    });
    window("is_enabled", [](GtkWindow* w, const Json&, const app::CallContext&) -> ipc::Answer {
      return gtk_widget_get_sensitive(GTK_WIDGET(w)) != FALSE;
    });
    window("maximize", act(gtk_window_maximize));
    window("unmaximize", act(gtk_window_unmaximize));
    window("minimize", act(gtk_window_iconify));
    window("internal_toggle_maximize", [](GtkWindow* w, const Json&, const app::CallContext&) -> ipc::Answer {
      // A window that cannot be resized is left as it is, the same rule is_maximizable reports;
      // otherwise the current maximized state decides which request is made.
      if (!gtk_window_get_resizable(w)) return nullptr;
      if (gtk_window_is_maximized(w)) gtk_window_unmaximize(w);
      else gtk_window_maximize(w);
      return nullptr;
    });
    window("set_size", [](GtkWindow* w, const Json& args, const app::CallContext&) -> ipc::Answer {
      // size_argument receives the scale so that it can accept physical input; an unusable
      // argument is refused before the window is changed.
      auto size = size_argument(args, scale_of(w));
      if (!size) return refused(size);
      gtk_window_resize(w, size->width, size->height);
      return nullptr;
    });
    window("set_position", [](GtkWindow* w, const Json& args, const app::CallContext&) -> ipc::Answer {
      // The same pattern as set_size: a bad argument is refused, a good one becomes a move request
      // in the units gtk_window_move receives.
      auto position = position_argument(args, scale_of(w));
      if (!position) return refused(position);
      gtk_window_move(w, position->x, position->y);
      return nullptr;
    });
    window("current_monitor", [](GtkWindow* w, const Json&, const app::CallContext&) -> ipc::Answer {
      GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w));
      // A window that has not been realized has no monitor yet and answers null.
      if (!gdk) return nullptr;
      return monitor_or_null(gdk_display_get_monitor_at_window(gdk_window_get_display(gdk), gdk));
    });
    window("primary_monitor", [](GtkWindow* w, const Json&, const app::CallContext&) -> ipc::Answer {
      // When the display reports no primary monitor, the answer is null.
      return monitor_or_null(gdk_display_get_primary_monitor(gtk_widget_get_display(GTK_WIDGET(w))));
    });
    window("available_monitors", [](GtkWindow* w, const Json&, const app::CallContext&) -> ipc::Answer {
      Json list = Json::array();
      for (const auto& monitor : all_monitors(gtk_widget_get_display(GTK_WIDGET(w)))) list.push_back(monitor_json(monitor));
      return list;
    });
    window("monitor_from_point", [](GtkWindow* w, const Json& args, const app::CallContext&) -> ipc::Answer {
      // An unusable point is refused; otherwise monitor_at searches the freshly listed monitors
      // and gives an index into that same vector, or none.
      auto point = point_argument(args);
      if (!point) return refused(point);
      auto monitors = all_monitors(gtk_widget_get_display(GTK_WIDGET(w)));
      auto found = monitor_at(monitors, point->first, point->second);
      return found ? monitor_json(monitors[*found]) : Json(nullptr);
    });
    // It needs no window, so it is added with immediate directly instead of through window(), and
    // it ignores any label.
    add_command("get_all_windows", immediate([](const Json&, const app::CallContext& call) -> ipc::Answer {
      return call.runtime.window_labels();
    }));
  }

 private:
  // Each name is registered once; every command of this module except get_all_windows goes through
  // here.
  void window(std::string name, WindowCommand run) { add_command(std::move(name), immediate(on_window(std::move(run)))); }
};

}  // namespace

std::unique_ptr<app::Plugin> make_window_module() { return std::make_unique<WindowModule>(); }

}  // namespace shell::core
