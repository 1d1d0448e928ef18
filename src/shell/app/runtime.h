#pragma once
// What the running application offers to plugins, core modules and the start-up hook.
// Everything here is for the main thread unless it says otherwise.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_handle.h"

namespace context {
struct ApplicationContext;
}

typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace shell::app {

class Runtime {
 public:
  virtual ~Runtime() = default;

  [[nodiscard]] virtual const context::ApplicationContext& context() const = 0;

  // The shared handle every command call carries; the fs plugin puts its runtime scope here.
  [[nodiscard]] virtual AppHandle& handle() = 0;

  // Delivers the event to every listener of every web view. Safe from any thread: the delivery
  // itself happens on the main loop.
  virtual void emit_all(std::string event, nlohmann::json payload) = 0;

  // Delivers the event to the listeners registered for the target label (a window or web view
  // label) and to those listening on any target. Safe from any thread.
  virtual void emit_to(std::string target_label, std::string event, nlohmann::json payload) = 0;

  // The window or web view of that label; nullptr when there is none (e.g. before it is created
  // or after it closed). Not owned: valid until the window closes.
  [[nodiscard]] virtual GtkWindow* window(std::string_view label) const = 0;
  [[nodiscard]] virtual WebKitWebView* webview(std::string_view label) const = 0;

  // Labels of the open windows, in creation order. Each window holds one web view of the same label.
  [[nodiscard]] virtual std::vector<std::string> window_labels() const = 0;

  // Ends the event loop; the plugins' exit handling runs, then the process ends with `code`.
  virtual void exit(int code) = 0;
};

}  // namespace shell::app
