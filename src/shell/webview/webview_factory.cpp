/*
 * Prepares a web context and builds the web view of each window on it. register_app_scheme and
 * load_web_extension set up the context. create_webview gives each view its own content manager:
 * two reply-capable handlers and the relay go in the IPC script world, and the caller's scripts go
 * in the default world. All of them are limited to top frames of app-origin pages, and then the
 * start page loads.
 */
#include "webview/webview_factory.h"

#include <string>

#include "gobject_ptr.h"
#include "webview/app_scheme.h"

namespace shell::webview {

void register_app_scheme(WebKitWebContext* web_context, WebKitURISchemeRequestCallback serve, gpointer data) {
  // No destroy notify is given, so data must outlive the context.
  webkit_web_context_register_uri_scheme(web_context, app_scheme, serve, data, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, app_scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, app_scheme);
}

void load_web_extension(WebKitWebContext* web_context) {
  // The unary plus turns the captureless lambda into a plain function pointer that G_CALLBACK can
  // cast; the signal fires before each web process starts, which is when the directory must be
  // set.
  g_signal_connect(web_context, "initialize-web-extensions", G_CALLBACK(+[](WebKitWebContext* context, gpointer) {
                     webkit_web_context_set_web_extensions_directory(context, PARCHMINT_WEB_EXTENSION_DIR);
                   }),
                   nullptr);
}

WebKitWebView* create_webview(WebKitWebContext* web_context, const context::WindowSettings& settings,
                              const std::vector<std::string>& scripts, const MessageChannel& channel) {
  auto content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  // The detail after "::" limits the connection to messages of that handler's name, so each
  // handler reaches only its own callback.
  std::string signal = std::string("script-message-with-reply-received::") + ipc_message_handler;
  g_signal_connect(content.get(), signal.c_str(), channel.on_message, channel.data);
  webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), ipc_message_handler,
                                                                         ipc_script_world);
  std::string document_signal = std::string("script-message-with-reply-received::") + ipc_document_handler;
  g_signal_connect(content.get(), document_signal.c_str(), channel.on_document, channel.data);
  webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), ipc_document_handler,
                                                                         ipc_script_world);
  std::string app_pages = std::string(app_origin) + "/*";
  const char* const allow[] = {app_pages.c_str(), nullptr};
  WebKitUserScript* relay = webkit_user_script_new_for_world(
      channel.relay_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      ipc_script_world, allow, nullptr);
  webkit_user_content_manager_add_script(content.get(), relay);
  webkit_user_script_unref(relay);
  // The caller's scripts run in the page's default world, not in the relay's, and are added in
  // list order.
  for (const std::string& source : scripts) {
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content.get(), script);
    webkit_user_script_unref(script);
  }
  auto web_settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  // An unset devtools means no inspector.
  webkit_settings_set_enable_developer_extras(web_settings.get(), settings.devtools.value_or(false));
  webkit_settings_set_enable_javascript(web_settings.get(), !settings.javascriptDisabled);
  if (settings.userAgent) webkit_settings_set_user_agent(web_settings.get(), settings.userAgent->c_str());
  // The view holds its own references to the content manager and settings, so the local wrappers
  // can drop theirs when this returns.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager",
                                            content.get(), "settings", web_settings.get(), nullptr));
  webkit_web_view_load_uri(view, app_url(settings.url).c_str());
  return view;
}

}  // namespace shell::webview
