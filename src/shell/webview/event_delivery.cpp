/*
 * Hands one event delivery to a web view's page by calling a fixed script body with the targets,
 * event and payload as string arguments.
 */
#include "webview/event_delivery.h"

namespace shell::webview {

namespace {

constexpr const char* delivery_body =
    "const ipc = window.__PARCHMINT_IPC__; if (ipc) ipc.deliverEvent(targets, event, payload);";

}  // namespace

void deliver_event(WebKitWebView* view, const events::EventModule::Delivery& delivery) {
  GVariantBuilder arguments;
  // Each key of the dictionary names a parameter of the body.
  g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&arguments, "{sv}", "targets", g_variant_new_string(delivery.targets.c_str()));
  g_variant_builder_add(&arguments, "{sv}", "event", g_variant_new_string(delivery.event.c_str()));
  g_variant_builder_add(&arguments, "{sv}", "payload", g_variant_new_string(delivery.payload.c_str()));
  // No callback is given, so the call is not awaited; a page without the bridge does nothing.
  webkit_web_view_call_async_javascript_function(view, delivery_body, -1, g_variant_builder_end(&arguments), nullptr,
                                                 nullptr, nullptr, nullptr, nullptr);
}

}  // namespace shell::webview
