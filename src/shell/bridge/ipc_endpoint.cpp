#include "shell/bridge/ipc_endpoint.h"

#include <array>
#include <cstring>
#include <string>
#include <utility>

#include <libsoup/soup.h>

#include "shell/acl/texts.h"
#include "shell/bridge/ipc_request.h"
#include "shell/bridge/reply_on_main.h"
#include "shell/gobject_ptr.h"
#include "shell/webview/app_scheme.h"

namespace shell::bridge {

namespace {

// The answer as the POST's response: its JSON as the body, a header marking a rejection.
void finish(GObjectPtr<WebKitURISchemeRequest>& request, ipc::Answer answer) {
  bool rejected = !answer.has_value();
  const nlohmann::json& value = rejected ? answer.error() : *answer;
  auto* text = new std::string(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  GBytesPtr bytes(g_bytes_new_with_free_func(text->data(), text->size(),
                                             [](gpointer owned) { delete static_cast<std::string*>(owned); }, text));
  auto length = static_cast<gint64>(g_bytes_get_size(bytes.get()));
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto reply = GObjectPtr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(reply.get(), 200, nullptr);
  webkit_uri_scheme_response_set_content_type(reply.get(), "application/json");
  if (rejected) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, rejected_header, "1");
    webkit_uri_scheme_response_set_http_headers(reply.get(), headers);  // takes the headers over
  }
  webkit_uri_scheme_request_finish_with_response(request.get(), reply.get());
}

ipc::ReplyChannel reply_channel(WebKitURISchemeRequest* request) {
  return reply_on_main(GObjectPtr<WebKitURISchemeRequest>::retain(request), finish);
}

void answer_now(WebKitURISchemeRequest* request, ipc::Answer answer) {
  ipc::ReplyChannel channel = reply_channel(request);
  if (answer) return channel.resolve(std::move(*answer));
  channel.reject(std::move(answer.error()));
}

std::string_view header(SoupMessageHeaders* headers, const char* name) {
  const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
  return value ? std::string_view(value) : std::string_view();
}

// Local only when the requesting document's origin, the view's current page and the bridge's
// secret agree; a subframe, another origin or a page the view navigated to fails one of them.
// The engine sets Origin on cross-origin requests and leaves it out on same-origin ones, whose
// origin is then the request URL's own.
acl::CallOrigin call_origin(WebKitURISchemeRequest* request, const ViewState* view, SoupMessageHeaders* headers) {
  std::string_view origin = header(headers, "Origin");
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  bool from_app_origin = origin.empty() ? (uri && webview::is_app_url(uri)) : origin == webview::app_origin;
  const char* page = webkit_web_view_get_uri(webkit_uri_scheme_request_get_web_view(request));
  std::string_view page_url = page ? page : "";
  if (view && from_app_origin && webview::is_app_url(page_url) && header(headers, token_header) == view->token) {
    return acl::CallOrigin::local();
  }
  return acl::CallOrigin::remote(std::string(origin.empty() ? page_url : origin));
}

// The body has no known length: read until the stream ends (or runs past `limit`). The reads go
// through a small buffer that stays in the cache, so `into` is written once and never zero-filled.
bool read_body(WebKitURISchemeRequest* request, ipc::Bytes& into, std::size_t limit) {
  auto body = GObjectPtr<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request));
  if (!body) return true;
  static std::array<std::uint8_t, 256 * 1024> block;  // main thread only
  std::size_t start = into.size();
  while (into.size() - start <= limit) {
    GError* raw = nullptr;
    gssize got = g_input_stream_read(body.get(), block.data(), block.size(), nullptr, &raw);
    GErrorPtr error(raw);
    if (got < 0) return false;
    if (got == 0) break;
    into.insert(into.end(), block.data(), block.data() + got);
  }
  return true;
}

}  // namespace

void serve_ipc_request(WebKitURISchemeRequest* request, ViewState* view, const AppHandle& app,
                       const Dispatch& dispatch) {
  auto parsed = parse_ipc_path(webkit_uri_scheme_request_get_path(request));
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (!parsed || !method || std::strcmp(method, "POST") != 0) {
    return answer_now(request, std::unexpected(nlohmann::json(text::bad_request)));
  }
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  acl::CallOrigin origin = call_origin(request, view, headers);
  bool local = origin.kind == acl::CallOrigin::Kind::local;

  if (auto* chunk = std::get_if<ChunkRequest>(&*parsed)) {
    if (!local) return answer_now(request, std::unexpected(nlohmann::json(text::refused_chunk)));
    auto added = view->uploads.add(chunk->upload, chunk->offset, chunk->total,
                                   [request](ipc::Bytes& into, std::size_t limit) { return read_body(request, into, limit); });
    if (!added) return answer_now(request, std::unexpected(nlohmann::json(added.error())));
    return answer_now(request, nlohmann::json(nullptr));
  }

  ipc::CommandCall call{std::get<CallRequest>(std::move(*parsed)).name, nlohmann::json(), reply_channel(request), app};
  // Nothing but the bridge knows the token, and the bridge never sends a Blob, so a body is read
  // only for the bridge's own requests: another sender's body is never touched.
  if (local) {
    std::string_view upload = header(headers, upload_header);
    if (!upload.empty()) {
      auto id = parse_decimal(upload);
      if (!id) return call.reply.reject(upload_text::unknown);
      auto bytes = view->uploads.take(*id);
      if (!bytes) return call.reply.reject(bytes.error());
      call.payload = std::move(*bytes);
    } else {
      ipc::Bytes body;
      if (!read_body(request, body, UploadAssembler::max_payload)) return call.reply.reject(text::unreadable);
      if (body.size() > UploadAssembler::max_payload) return call.reply.reject(upload_text::too_large);
      if (header(headers, "Content-Type").starts_with(bytes_content_type)) {
        call.payload = std::move(body);
      } else {
        auto json = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
        if (json.is_discarded()) return call.reply.reject(text::bad_json);
        call.payload = std::move(json);
      }
    }
  }
  gate::Caller caller{view ? view->window_label : std::string(), view ? view->webview_label : std::string(),
                      std::move(origin)};
  dispatch(call, caller);
}

}  // namespace shell::bridge
