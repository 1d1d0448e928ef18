#include "bridge/ipc_endpoint.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

#include <gio/gunixinputstream.h>
#include <libsoup/soup.h>

#include "bridge/answer_encoding.h"
#include "bridge/ipc_request.h"
#include "bridge/page_json.h"
#include "bridge/reply_on_main.h"
#include "bridge/texts.h"
#include "gobject_ptr.h"
#include "webview/app_scheme.h"

namespace shell::bridge {

namespace {

void respond(WebKitURISchemeRequest* request, GInputStream* stream, gint64 length, const char* type, bool rejected) {
  auto reply = GObjectPtr<WebKitURISchemeResponse>::adopt(webkit_uri_scheme_response_new(stream, length));
  webkit_uri_scheme_response_set_status(reply.get(), 200, nullptr);
  webkit_uri_scheme_response_set_content_type(reply.get(), type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type);
  if (rejected) soup_message_headers_append(headers, rejected_header, "1");
  webkit_uri_scheme_response_set_http_headers(reply.get(), headers);  // takes the headers over
  webkit_uri_scheme_request_finish_with_response(request, reply.get());
}

// Hands the engine a buffer the response owns until the engine has read it.
template <typename Buffer>
void respond_from_memory(WebKitURISchemeRequest* request, Buffer buffer, const char* type, bool rejected) {
  auto* owned = new Buffer(std::move(buffer));
  GBytesPtr bytes(g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer data) { delete static_cast<Buffer*>(data); }, owned));
  auto length = static_cast<gint64>(g_bytes_get_size(bytes.get()));
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  respond(request, stream.get(), length, type, rejected);
}

// The POST's response: JSON, or the bytes of a byte answer; a header marks a rejection.
void finish(GObjectPtr<WebKitURISchemeRequest>& request, ipc::Answer answer) {
  EncodedAnswer encoded = encode_answer(std::move(answer));
  if (auto* json = std::get_if<JsonText>(&encoded)) {
    return respond_from_memory(request.get(), std::move(json->text), "application/json", json->rejected);
  }
  if (auto* bytes = std::get_if<ipc::Bytes>(&encoded)) {
    return respond_from_memory(request.get(), std::move(*bytes), bytes_content_type.data(), false);
  }
  auto& file = std::get<ipc::FileBytes>(encoded);
  auto stream = GObjectPtr<GInputStream>::adopt(g_unix_input_stream_new(file.fd.release(), TRUE));
  // No length: the file may shrink while the engine reads it.
  respond(request.get(), stream.get(), -1, bytes_content_type.data(), false);
}

ipc::ReplyChannel reply_channel(WebKitURISchemeRequest* request) {
  return reply_on_main(GObjectPtr<WebKitURISchemeRequest>::retain(request), finish);
}

void answer_now(WebKitURISchemeRequest* request, ipc::Answer answer) {
  ipc::ReplyChannel channel = reply_channel(request);
  if (!answer) return channel.reject(std::move(answer.error()));
  std::visit([&channel](auto& value) { channel.resolve(std::move(value)); }, *answer);
}

void refuse_now(WebKitURISchemeRequest* request, std::string_view why) {
  answer_now(request, std::unexpected(nlohmann::json(why)));
}

std::string_view header(SoupMessageHeaders* headers, const char* name) {
  const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
  return value ? std::string_view(value) : std::string_view();
}

// Local only when the requesting document's origin, the view's current page and the secret of
// that page's document agree; a subframe, another origin or a page the view navigated to fails
// one of them. The engine sets Origin on cross-origin requests and leaves it out on same-origin
// ones, whose origin is then the request URL's own.
acl::CallOrigin call_origin(WebKitURISchemeRequest* request, const ViewState* view, SoupMessageHeaders* headers) {
  std::string_view origin = header(headers, "Origin");
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  bool from_app_origin = origin.empty() ? (uri && webview::is_app_url(uri)) : origin == webview::app_origin;
  const char* page = webkit_web_view_get_uri(webkit_uri_scheme_request_get_web_view(request));
  std::string_view page_url = page ? page : "";
  if (view && !view->token.empty() && from_app_origin && webview::is_app_url(page_url) &&
      header(headers, token_header) == view->token) {
    return acl::CallOrigin::local();
  }
  return acl::CallOrigin::remote(std::string(origin.empty() ? page_url : origin));
}

// Reads the whole body into `into`, stopping once it runs past `limit`. A body that fits one block
// is copied out of it at its own size; a longer one goes on straight from the engine's stream
// into a buffer of the limit's size, so its bytes land in memory the payload keeps, once. The
// engine hands the body over from memory and the limit keeps it to one chunk of the bridge, so
// the main loop is never held for longer than copying that much.
bool read_body_into(WebKitURISchemeRequest* request, ipc::Piece& into, std::size_t limit) {
  auto stream = GObjectPtr<GInputStream>::adopt(webkit_uri_scheme_request_get_http_body(request));
  if (!stream) return true;
  auto read = [&stream](std::uint8_t* place, std::size_t size) {
    std::size_t filled = 0;
    while (filled < size) {
      GError* raw = nullptr;
      gssize got = g_input_stream_read(stream.get(), place + filled, size - filled, nullptr, &raw);
      GErrorPtr error(raw);
      if (got < 0) return gssize{-1};
      if (got == 0) break;
      filled += static_cast<std::size_t>(got);
    }
    return static_cast<gssize>(filled);
  };
  static std::array<std::uint8_t, 256 * 1024> block;  // main thread only
  gssize first = read(block.data(), std::min(block.size(), limit + 1));
  if (first < 0) return false;
  auto got = static_cast<std::size_t>(first);
  if (got < block.size() || got > limit) {
    into.assign(block.data(), block.data() + got);
    return true;
  }
  into.resize(limit + 1);
  std::copy_n(block.data(), got, into.data());
  gssize rest = read(into.data() + got, into.size() - got);
  if (rest < 0) return false;
  into.resize(got + static_cast<std::size_t>(rest));
  return true;
}

std::expected<ipc::Piece, std::string_view> read_body(WebKitURISchemeRequest* request, std::size_t limit) {
  ipc::Piece body;
  if (!read_body_into(request, body, limit)) return std::unexpected(text::unreadable_payload);
  if (body.size() > limit) return std::unexpected(text::payload_too_large);
  return body;
}

std::expected<nlohmann::json, std::string_view> page_json(std::string_view text) {
  auto parsed = parse_page_json(text);
  if (!parsed) return std::unexpected(page_json_sentence(parsed.error()));
  return std::move(*parsed);
}

// The JSON arguments that came beside a byte payload; null when none came.
std::expected<nlohmann::json, std::string_view> byte_args(SoupMessageHeaders* headers) {
  std::string encoded(header(headers, args_header));
  if (encoded.empty()) return nlohmann::json(nullptr);
  GCharPtr decoded(g_uri_unescape_string(encoded.c_str(), nullptr));
  if (!decoded) return std::unexpected(text::bad_request);
  return page_json(decoded.get());
}

void serve_chunk(WebKitURISchemeRequest* request, ViewState& view, const ChunkRequest& chunk) {
  auto now = UploadAssembler::Clock::now();
  if (auto admitted = view.uploads.admit(chunk.upload, chunk.offset, chunk.total, max_page_message_size, now);
      !admitted) {
    return refuse_now(request, admitted.error());
  }
  auto added = view.uploads.add(chunk.upload, chunk.offset, chunk.total,
                                [request](ipc::Piece& into, std::size_t limit) {
                                  return read_body_into(request, into, limit);
                                },
                                now);
  if (!added) return refuse_now(request, added.error());
  answer_now(request, nlohmann::json(nullptr));
}

// What the bridge sent beside the call: an upload it finished, bytes, or JSON.
std::expected<Received, std::string_view> received(WebKitURISchemeRequest* request, SoupMessageHeaders* headers) {
  std::string_view upload = header(headers, upload_header);
  bool bytes = header(headers, "Content-Type").starts_with(bytes_content_type);
  if (upload.empty() && !bytes) {
    auto body = read_body(request, max_page_message_size);
    if (!body) return std::unexpected(body.error());
    auto json = page_json(std::string_view(reinterpret_cast<const char*>(body->data()), body->size()));
    if (!json) return std::unexpected(json.error());
    return Received(std::move(*json));
  }
  auto args = byte_args(headers);
  if (!args) return std::unexpected(args.error());
  if (!upload.empty()) {
    auto id = parse_decimal(upload);
    if (!id) return std::unexpected(text::unknown_payload);
    return ByteArgs{std::move(*args), UploadId{*id}};
  }
  auto body = read_body(request, max_page_message_size);
  if (!body) return std::unexpected(body.error());
  ipc::SegmentedBytes payload;
  payload.append(std::move(*body));
  return ByteArgs{std::move(*args), std::move(payload)};
}

}  // namespace

void serve_ipc_request(WebKitURISchemeRequest* request, ViewState* view, const AppHandle& app,
                       const Dispatch& dispatch) {
  auto parsed = parse_ipc_path(webkit_uri_scheme_request_get_path(request));
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (!parsed || !method || std::strcmp(method, "POST") != 0) return refuse_now(request, text::bad_request);
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  acl::CallOrigin origin = call_origin(request, view, headers);
  bool local = origin.kind == acl::CallOrigin::Kind::local;

  // Nothing but the bridge of the view's current document knows its secret, so a body is read
  // only for that bridge's own requests: another sender's body is never touched.
  if (!std::holds_alternative<CallRequest>(*parsed)) {
    if (!local) return refuse_now(request, text::refused_chunk);
    return serve_chunk(request, *view, std::get<ChunkRequest>(*parsed));
  }
  IncomingCall call{std::get<CallRequest>(std::move(*parsed)).name, std::move(origin), view, reply_channel(request)};
  take_call(std::move(call), [request, headers] { return received(request, headers); }, app, dispatch);
}

}  // namespace shell::bridge
