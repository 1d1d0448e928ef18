/*
 * Provides the "webview" plugin, whose commands look up a web view through the runtime and then
 * query or drive it with GTK and WebKit. on_view picks the view named by the optional "label"
 * argument, or the caller's own label when none is given. It rejects unknown labels before the
 * command body runs. Sizes and positions are answered in physical pixels through the geometry
 * helpers.
 */
#include "core/webview_module.h"

#include <gtk/gtk.h>
#include "webkit_compat.h"

#include "app/runtime.h"
#include "core/command_adapter.h"
#include "core/geometry.h"

namespace shell::core {

namespace {

using Json = nlohmann::json;
using ViewCommand = std::function<ipc::Answer(WebKitWebView*)>;

ImmediateCommand on_view(ViewCommand run) {
  return [run = std::move(run)](const Json& args, const app::CallContext& call) -> ipc::Answer {
    auto label = optional_text_argument(args, "label");
    if (!label) return refused(label);
    // The view borrows either the parsed label or the caller's label, and both live for the whole
    // call.
    std::string_view wanted = label->has_value() ? std::string_view(**label) : call.webview_label;
    WebKitWebView* view = call.runtime.webview(wanted);
    if (!view) return std::unexpected(Json(std::string(text::unknown_webview) + std::string(wanted)));
    return run(view);
  };
}

class WebviewModule final : public app::Plugin {
 public:
  WebviewModule() : Plugin("webview") {
    add_command("get_all_webviews", immediate([](const Json&, const app::CallContext& call) -> ipc::Answer {
      Json list = Json::array();
      // Each window holds one web view of its own label.
      for (const auto& label : call.runtime.window_labels()) list.push_back({{"label", label}, {"windowLabel", label}});
      return list;
    }));
    add_command("webview_position", immediate(on_view([](WebKitWebView* view) -> ipc::Answer {
      GtkWidget* widget = GTK_WIDGET(view);
      int x = 0, y = 0;
      // The position is the view's origin translated into its top-level window. If the view is its
      // own top level, it stays (0, 0).
      if (GtkWidget* top = gtk_widget_get_toplevel(widget); top && top != widget)
        gtk_widget_translate_coordinates(widget, top, 0, 0, &x, &y);
      return physical_position(x, y, gtk_widget_get_scale_factor(widget));
    })));
    add_command("webview_size", immediate(on_view([](WebKitWebView* view) -> ipc::Answer {
      GtkWidget* widget = GTK_WIDGET(view);
      // Uses the view's allocated size in logical pixels, multiplied by the view's scale factor.
      return physical_size(gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget),
                           gtk_widget_get_scale_factor(widget));
    })));
    add_command("internal_toggle_devtools", immediate(on_view([](WebKitWebView* view) -> ipc::Answer {
      // Refused with inspector_disabled when developer extras are off in the view's settings.
      if (!webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view)))
        return std::unexpected(Json(text::inspector_disabled));
      WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
      // An inspector that has a web view counts as open and is closed; otherwise it is shown, so
      // repeated calls alternate between the two.
      if (webkit_web_inspector_get_web_view(inspector)) webkit_web_inspector_close(inspector);
      else webkit_web_inspector_show(inspector);
      return nullptr;
    })));
  }
};

}  // namespace

std::unique_ptr<app::Plugin> make_webview_module() { return std::make_unique<WebviewModule>(); }

}  // namespace shell::core
