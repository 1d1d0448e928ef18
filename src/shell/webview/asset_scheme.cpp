#include "webview/asset_scheme.h"

#include <optional>
#include <string>
#include <utility>

#include <libsoup/soup.h>

#include "context/assets/asset_request.h"
#include "gobject_ptr.h"
#include "webview/asset_stream.h"

namespace shell::webview {

namespace {

struct AssetJob {
  const context::assets::AssetTable* table;
  std::string path;
  std::optional<context::assets::OpenedAsset> opened;
};

// Finding the asset decodes its leading bytes (the content type needs them), which may mean a
// whole block of a large file: that is done here, the rest as the engine reads the stream.
void open_on_worker(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* job = static_cast<AssetJob*>(data);
  job->opened = context::assets::open_request(*job->table, job->path);
  g_task_return_boolean(task, TRUE);
}

void answer_on_main(GObject*, GAsyncResult* result, gpointer data) {
  auto request = GObjectPtr<WebKitURISchemeRequest>::adopt(static_cast<WebKitURISchemeRequest*>(data));
  auto* job = static_cast<AssetJob*>(g_task_get_task_data(G_TASK(result)));
  if (!job->opened) {
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found"));
    webkit_uri_scheme_request_finish_error(request.get(), error.get());
    return;
  }
  std::string content_type(job->opened->content_type);
  auto stream = GObjectPtr<GInputStream>::adopt(new_asset_stream(std::move(*job->opened)));
  // The table keeps no decompressed lengths, and finding one would mean decoding it all first.
  auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), -1));
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
  // The content type alone reaches the engine's loader but not the page: a fetch sees headers
  // only, and WebAssembly's streaming compile insists on the header.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_set_content_type(headers, content_type.c_str(), nullptr);
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers over
  webkit_uri_scheme_request_finish_with_response(request.get(), response.get());
}

}  // namespace

void serve_asset(WebKitURISchemeRequest* request, const context::assets::AssetTable& table) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto* job = new AssetJob{&table, path ? path : "/", std::nullopt};
  // The task keeps a reference to the request until the answer is sent on the main thread.
  auto task = GObjectPtr<GTask>::adopt(g_task_new(nullptr, nullptr, answer_on_main, g_object_ref(request)));
  g_task_set_task_data(task.get(), job, [](gpointer data) { delete static_cast<AssetJob*>(data); });
  g_task_run_in_thread(task.get(), open_on_worker);
}

}  // namespace shell::webview
