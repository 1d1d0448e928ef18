// The real program over the hostile front-end. Besides "e2e_report" it answers:
// - "e2e_note" ({name}): the text the test script left in $PARCHMINT_E2E_NOTES/<name>, or null
//   while there is none, so the page can wait for what the script does outside it;
// - "e2e_inspect_later" ({ms, back}): after `ms` milliseconds, whatever page the view shows then
//   is looked at from outside (its URL and whether the shell's globals exist in its own world),
//   the finding is appended to the report as {"phase": "inspected"}, and the view is taken back
//   to index.html + `back` (a query, so that the page loads again). A page that is not the app's
//   cannot report for itself.

#include <webkit2/webkit2.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <variant>

#include "e2e/fixture_assets.h"
#include "gobject_ptr.h"
#include "twin_host.h"

namespace {

bool is_note_name(const std::string& name) {
  return !name.empty() && name.find_first_not_of("abcdefghijklmnopqrstuvwxyz-") == std::string::npos;
}

const nlohmann::json* json_args(const shell::ipc::CommandCall& call) {
  const auto* args = std::get_if<nlohmann::json>(&call.payload);
  return args && args->is_object() ? args : nullptr;
}

void answer_note(shell::ipc::CommandCall& call) {
  const auto* args = json_args(call);
  const char* notes = std::getenv("PARCHMINT_E2E_NOTES");
  std::string name = args ? args->value("name", std::string()) : std::string();
  if (!notes || !is_note_name(name)) return call.reply.reject("e2e_note wants a name of small letters and hyphens");
  std::ifstream file(std::string(notes) + "/" + name);
  if (!file) return call.reply.resolve(nullptr);
  call.reply.resolve(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
}

WebKitWebView* main_view() {
  WebKitWebView* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item; item = item->next) {
    GtkWidget* child = GTK_IS_BIN(item->data) ? gtk_bin_get_child(GTK_BIN(item->data)) : nullptr;
    if (child && WEBKIT_IS_WEB_VIEW(child)) found = WEBKIT_WEB_VIEW(child);
  }
  g_list_free(windows);
  return found;
}

constexpr const char* inspect_script =
    "JSON.stringify({url: location.href, global: typeof window.__PARCHMINT__, "
    "ipc: typeof window.__PARCHMINT_IPC__, ipcNamed: Object.getOwnPropertyNames(window).includes('__PARCHMINT_IPC__')})";

void on_inspected(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::string> back(static_cast<std::string*>(data));
  auto* view = WEBKIT_WEB_VIEW(source);
  GError* raw = nullptr;
  auto value = shell::GObjectPtr<JSCValue>::adopt(webkit_web_view_evaluate_javascript_finish(view, result, &raw));
  shell::GErrorPtr error(raw);
  nlohmann::json line = {{"phase", "inspected"}, {"back", *back}};
  if (value) {
    shell::GCharPtr text(jsc_value_to_string(value.get()));
    line["page"] = nlohmann::json::parse(text ? text.get() : "", nullptr, false);
  } else {
    line["error"] = error ? error->message : "no value";
  }
  e2e::append_report(line);
  webkit_web_view_load_uri(view, ("parchmint-app://localhost/index.html" + *back).c_str());
}

gboolean inspect(gpointer data) {
  std::unique_ptr<std::string> back(static_cast<std::string*>(data));
  if (WebKitWebView* view = main_view()) {
    webkit_web_view_evaluate_javascript(view, inspect_script, -1, nullptr, nullptr, nullptr, on_inspected,
                                        back.release());
  }
  return G_SOURCE_REMOVE;
}

void answer_inspect_later(shell::ipc::CommandCall& call) {
  const auto* args = json_args(call);
  auto ms = args ? args->value("ms", 0u) : 0u;
  std::string back = args ? args->value("back", std::string()) : std::string();
  if (!back.starts_with('?')) return call.reply.reject("e2e_inspect_later wants {ms, back: \"?...\"}");
  g_timeout_add(ms, inspect, new std::string(back));
  call.reply.resolve(nullptr);
}

bool answer(shell::ipc::CommandCall& call) {
  if (e2e::answer_report(call)) return true;
  if (call.name == "e2e_note") {
    answer_note(call);
  } else if (call.name == "e2e_inspect_later") {
    answer_inspect_later(call);
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main() { return e2e::run_twin(e2e::fixture_blob(), answer); }
