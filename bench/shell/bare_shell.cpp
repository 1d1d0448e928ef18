// The bare WebKitGTK baseline the shell is measured against: one window, one web view, pages served
// from memory through a custom scheme, a script message handler with reply and POST endpoints whose
// bodies are read in a loop. It does the least a shell must do, so the product's overhead shows.
//
//   bare_shell --mode start|payload|save|download|assets|probe [--tree DIR]
//   BARE_CONFIGS="<chunk KiB>:<in flight>,..." picks the payload pipelines to try.
//
// Lines on standard output starting with "BENCH " are for the harness.

#include <sys/mman.h>
#include <unistd.h>

#include <gio/gunixfdlist.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "bench_page.h"
#include "payload_check.h"

namespace {

// The GPtr deleter drops exactly one GObject reference, so a GPtr must adopt a reference it owns.
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

// Drops one GBytes reference when a BytesPtr goes out of scope.
struct GBytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using BytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

// Process-wide state shared by the scheme handler, the script message handler, and the stream
// reads.
struct Bare {
  std::string mode = "start";
  // Filled by load_tree before the page loads, then only read by on_scheme.
  std::unordered_map<std::string, BytesPtr> files;  // path below the origin -> contents
  // payload_begin allocates the destination, each /ipc/chunk fills it at its offset and adds its
  // length to payload_received, and payload_end checks it and frees it.
  std::unique_ptr<std::uint8_t[]> payload;
  std::size_t payload_size = 0;
  std::size_t payload_received = 0;
  // The bytes the download mode sends to the page, filled and touched once before any is timed.
  std::unique_ptr<std::uint8_t[]> source;
  std::size_t source_size = 0;
  // The counters are atomic because the plain stream's reads run on GIO worker threads,
  // concurrently with each other.
  std::atomic<std::size_t> stream_reads = 0;
  std::atomic<std::size_t> largest_read = 0;
  // The descriptor stays -1 until prepare_download succeeds in creating the memfd.
  int shared_fd = -1;  // the same bytes in memory the web process extension can map
  // Set in main before the page loads, so send_shared always has a view to send to.
  WebKitWebView* view = nullptr;
};

Bare bare;

constexpr const char* world_name = "bench-relay";
// WebKit expects this allow list to end with a null entry.
constexpr const char* allowed_pages[] = {"bare://app/*", nullptr};
// Runs in its own world of the top frame: relays "bare-call" events to the handler and answers
// with "bare-answer" events. Only strings cross between the worlds.
constexpr const char* world_relay = R"js(
(() => {
  const handler = window.webkit.messageHandlers.bareworld;
  document.addEventListener('bare-call', (event) => {
    const { id, body } = JSON.parse(event.detail);
    handler.postMessage(body).then((answer) => {
      document.dispatchEvent(new CustomEvent('bare-answer', { detail: JSON.stringify({ id, answer }) }));
    });
  });
})();
)js";

// Flushes after every line, so the harness sees each one as soon as it is said even when standard
// output is a pipe.
void say(std::string_view line) {
  std::fwrite("BENCH ", 1, 6, stdout);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Picks the type by suffix only. For example, "core.wasm.js" is text/javascript, and
// ".traineddata.gz" falls through to application/octet-stream.
std::string_view content_type(std::string_view path) {
  if (path.ends_with(".html")) return "text/html";
  if (path.ends_with(".js")) return "text/javascript";
  if (path.ends_with(".json")) return "application/json";
  if (path.ends_with(".wasm")) return "application/wasm";
  if (path.ends_with(".css")) return "text/css";
  return "application/octet-stream";
}

// Keys are "/" plus the generic relative path; for example, root/assets/a.js becomes
// "/assets/a.js". Each file's string is moved to the heap, and the GBytes free function deletes it
// when the last reference goes. That keeps data() valid for as long as any response stream still
// holds the bytes.
void load_tree(const std::filesystem::path& root) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto size = data.size();
    auto* heap = new std::string(std::move(data));
    // A duplicate key replaces, and so releases, the earlier GBytes.
    bare.files["/" + entry.path().lexically_relative(root).generic_string()] = BytesPtr(g_bytes_new_with_free_func(
        heap->data(), size, [](gpointer p) { delete static_cast<std::string*>(p); }, heap));
  }
}

void respond(WebKitURISchemeRequest* request, GBytes* bytes, std::string_view type) {
  // The memory stream holds its own reference to bytes, so the caller may drop its reference as
  // soon as respond returns.
  GPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  GPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes))));
  // The std::string temporary lives until the end of the full expression, which covers the call.
  webkit_uri_scheme_response_set_content_type(response.get(), std::string(type).c_str());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void respond_text(WebKitURISchemeRequest* request, std::string_view text) {
  // The text is copied into a new GBytes, so the caller's string may go away right after.
  BytesPtr bytes(g_bytes_new(text.data(), text.size()));
  respond(request, bytes.get(), "application/json");
}

void fail(WebKitURISchemeRequest* request, const char* why) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, why);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// Reads the whole body into dest (at most capacity bytes); the stream's length is never asked for.
std::int64_t read_body(WebKitURISchemeRequest* request, std::uint8_t* dest, std::size_t capacity) {
  // A request without a body is reported as -1.
  GPtr<GInputStream> body(webkit_uri_scheme_request_get_http_body(request));
  if (!body) return -1;
  std::size_t got = 0;
  for (;;) {
    std::uint8_t spill;
    // Once dest is full, further reads go into a single spill byte to detect excess. With capacity
    // 4096 and a 4096-byte body, the next read returns 0 and the result is 4096. With a 4097-byte
    // body, one byte lands in spill and the result is -1.
    std::uint8_t* at = got < capacity ? dest + got : &spill;
    std::size_t room = got < capacity ? capacity - got : 1;
    gssize n = g_input_stream_read(body.get(), at, room, nullptr, nullptr);
    if (n < 0) return -1;
    if (n == 0) return static_cast<std::int64_t>(got);
    if (got >= capacity) return -1;  // more than announced
    got += static_cast<std::size_t>(n);
  }
}

// A stream over the download bytes that hands out as much as each read asks for. Its reads
// run on GIO's worker threads (the default read_async); the inline subclass completes each read
// at once on the calling thread, to see which the engine's way of reading prefers.
struct BenchStream {
  // The parent must be the first member so that the GObject casts between BenchStream and
  // GInputStream hold.
  GInputStream parent;
  const std::uint8_t* data;
  std::size_t size;
  // The next byte to hand out; it stays between 0 and size.
  std::size_t at;
};
struct BenchStreamClass {
  GInputStreamClass parent_class;
};
// Defines bench_stream_get_type and expects the bench_stream_class_init and bench_stream_init
// functions below.
G_DEFINE_TYPE(BenchStream, bench_stream, G_TYPE_INPUT_STREAM)

struct BenchInlineStream {
  BenchStream parent;
};
struct BenchInlineStreamClass {
  BenchStreamClass parent_class;
};
// The parent type is obtained through bench_stream_get_type, so the inline stream inherits the
// plain stream's read and close.
G_DEFINE_TYPE(BenchInlineStream, bench_inline_stream, bench_stream_get_type())

gssize bench_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError**) {
  auto* self = reinterpret_cast<BenchStream*>(stream);
  bare.stream_reads++;
  std::size_t largest = bare.largest_read.load();
  // Raises largest_read to count if count is larger. A failed exchange reloads largest, and the
  // loop ends once the stored value is at least count.
  while (count > largest && !bare.largest_read.compare_exchange_weak(largest, count)) {
  }
  // A read at the end returns 0, which ends the stream.
  std::size_t n = std::min<std::size_t>(count, self->size - self->at);
  std::memcpy(buffer, self->data + self->at, n);
  self->at += n;
  return static_cast<gssize>(n);
}

// Closing does nothing because the stream does not own its data.
gboolean bench_stream_close(GInputStream*, GCancellable*, GError**) { return TRUE; }

void bench_stream_class_init(BenchStreamClass* klass) {
  auto* input = G_INPUT_STREAM_CLASS(klass);
  // Only the synchronous read is set, so async reads use GInputStream's default, which runs this
  // read on a worker thread.
  input->read_fn = bench_stream_read;
  input->close_fn = bench_stream_close;
}

void bench_stream_init(BenchStream*) {}

// Performs the read at once on the calling thread and delivers its byte count through a GTask. The
// priority is ignored.
void bench_inline_stream_read_async(GInputStream* stream, void* buffer, gsize count, int, GCancellable* cancellable,
                                    GAsyncReadyCallback done, gpointer data) {
  GTask* task = g_task_new(stream, cancellable, done, data);
  g_task_return_int(task, bench_stream_read(stream, buffer, count, nullptr, nullptr));
  g_object_unref(task);
}

// Returns the byte count that the GTask carried, or reports its error.
gssize bench_inline_stream_read_finish(GInputStream*, GAsyncResult* result, GError** error) {
  return g_task_propagate_int(G_TASK(result), error);
}

void bench_inline_stream_class_init(BenchInlineStreamClass* klass) {
  auto* input = G_INPUT_STREAM_CLASS(klass);
  input->read_async = bench_inline_stream_read_async;
  input->read_finish = bench_inline_stream_read_finish;
}

void bench_inline_stream_init(BenchInlineStream*) {}

// Returns 0 when there is no query, no "name=" in it, or no leading digits. For example,
// "?offset=100&length=50" gives 100 for offset.
std::size_t query_number(const char* uri, const char* name) {
  const char* query = std::strchr(uri, '?');
  if (!query) return 0;
  std::string key = std::string(name) + "=";
  const char* at = std::strstr(query, key.c_str());
  return at ? std::strtoull(at + key.size(), nullptr, 10) : 0;
}

// "/ipc/dl/<kind>[?offset=&length=]": the download bytes (or a range of them) as the response.
void serve_download(WebKitURISchemeRequest* request, std::string_view kind) {
  if (!bare.source) return fail(request, "no download prepared");
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // The offset is clamped to the source size, so the length computed below never underflows.
  std::size_t offset = std::min(query_number(uri, "offset"), bare.source_size);
  std::size_t length = query_number(uri, "length");
  // A length of 0, or one past the end, means the rest of the source. For a 10 MiB source with
  // offset=4 MiB and no length, that is 6 MiB.
  if (length == 0 || length > bare.source_size - offset) length = bare.source_size - offset;
  const std::uint8_t* data = bare.source.get() + offset;
  GPtr<GInputStream> stream;
  if (kind == "bytes") {
    // g_bytes_new_static wraps the source without copying. The "copy" branch copies the range, and
    // "data" wraps it with no destroy function.
    BytesPtr bytes(g_bytes_new_static(data, length));
    stream.reset(g_memory_input_stream_new_from_bytes(bytes.get()));
  } else if (kind == "copy") {
    BytesPtr bytes(g_bytes_new(data, length));
    stream.reset(g_memory_input_stream_new_from_bytes(bytes.get()));
  } else if (kind == "data") {
    stream.reset(g_memory_input_stream_new_from_data(data, static_cast<gssize>(length), nullptr));
  } else if (kind == "stream" || kind == "inline") {
    GType type = kind == "inline" ? bench_inline_stream_get_type() : bench_stream_get_type();
    // "stream" reads on worker threads, while "inline" completes each async read on the caller's
    // thread.
    auto* own = static_cast<BenchStream*>(g_object_new(type, nullptr));
    own->data = data;
    own->size = length;
    own->at = 0;
    // The GPtr adopts the reference returned by g_object_new.
    stream.reset(G_INPUT_STREAM(own));
  } else {
    return fail(request, "unknown download kind");
  }
  // The announced length always matches what the stream will deliver.
  GPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(length)));
  webkit_uri_scheme_response_set_content_type(response.get(), "application/octet-stream");
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// Fills the source once, then copies it into a memfd for the shared-memory path. If memfd_create
// fails, shared_fd stays negative and the copy loop never runs; a failed write ends the loop
// early.
void prepare_download(std::size_t size) {
  bare.source.reset(new std::uint8_t[size]);
  bare.source_size = size;
  bench::fill_payload({bare.source.get(), size});
  bare.shared_fd = memfd_create("bare-download", MFD_CLOEXEC);
  for (std::size_t done = 0; bare.shared_fd >= 0 && done < size;) {
    ssize_t n = write(bare.shared_fd, bare.source.get() + done, size - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

// Sends the shared memory's descriptor to the page's web process extension and answers the
// script message once the extension has handed the page its ArrayBuffer.
void send_shared(JSCContext* context, WebKitScriptMessageReply* reply) {
  struct Pending {
    JSCContext* context;
    WebKitScriptMessageReply* reply;
  };
  // The fd list takes ownership of the descriptors it is given, so a duplicate is passed in and
  // bare.shared_fd stays open for later sends.
  int fd = dup(bare.shared_fd);
  GPtr<GUnixFDList> fds(g_unix_fd_list_new_from_array(&fd, 1));
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(
      "bare-shared-bytes", g_variant_new_uint64(bare.source_size), fds.get());
  // The extra references keep the context and the reply alive until the asynchronous answer
  // arrives; the callback releases both and frees pending.
  auto* pending = new Pending{static_cast<JSCContext*>(g_object_ref(context)), webkit_script_message_reply_ref(reply)};
  webkit_web_view_send_message_to_page(
      bare.view, message, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        auto* pending = static_cast<Pending*>(data);
        // A null answer means the send failed, and the page then receives false.
        WebKitUserMessage* answer = webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
        if (answer) g_object_unref(answer);
        GPtr<JSCValue> done(jsc_value_new_boolean(pending->context, answer != nullptr));
        webkit_script_message_reply_return_value(pending->reply, done.get());
        webkit_script_message_reply_unref(pending->reply);
        g_object_unref(pending->context);
        delete pending;
      },
      pending);
}

void on_scheme(WebKitURISchemeRequest* request, gpointer) {
  std::string_view path = webkit_uri_scheme_request_get_path(request);
  // The rest of the path after "/ipc/dl/", for example "bytes", selects the download kind.
  if (path.starts_with("/ipc/dl/")) return serve_download(request, path.substr(8));
  if (path == "/ipc/chunk") {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* query = std::strchr(uri, '?');
    // The offset is parsed only when the query starts exactly with "?offset="; otherwise it is 0.
    std::size_t offset = query && std::strncmp(query, "?offset=", 8) == 0 ? std::strtoull(query + 8, nullptr, 10) : 0;
    // A chunk needs a begun payload and an offset inside it. Its capacity then runs to the
    // payload's end, so no chunk can overrun the buffer.
    if (!bare.payload || offset >= bare.payload_size) return fail(request, "bad offset");
    auto got = read_body(request, bare.payload.get() + offset, bare.payload_size - offset);
    if (got < 0) return fail(request, "bad body");
    bare.payload_received += static_cast<std::size_t>(got);
    return respond_text(request, "{}");
  }
  if (path == "/ipc/ping") {
    // The echoed body is at most 4096 bytes.
    std::uint8_t small[4096];
    auto got = read_body(request, small, sizeof small);
    if (got < 0) return fail(request, "bad body");
    return respond_text(request, std::string_view(reinterpret_cast<char*>(small), static_cast<std::size_t>(got)));
  }
  if (path == "/" || path == "/index.html") {
    auto page = bench::page::index_html();
    // The page text is wrapped without copying.
    BytesPtr bytes(g_bytes_new_static(page.data(), page.size()));
    return respond(request, bytes.get(), "text/html");
  }
  if (path == "/bench.js") {
    auto script = bench::page::bench_js();
    BytesPtr bytes(g_bytes_new_static(script.data(), script.size()));
    return respond(request, bytes.get(), "text/javascript");
  }
  // Tree files are looked up last, under the keys built by load_tree.
  auto found = bare.files.find(std::string(path));
  if (found == bare.files.end()) return fail(request, "not found");
  respond(request, found->second.get(), content_type(path));
}

// Commands that return nothing fall through to a JSON null reply.
nlohmann::json answer(const std::string& cmd, const nlohmann::json& args) {
  if (cmd == "hello") say("hello");
  else if (cmd == "ready") say("ready");
  else if (cmd == "mode") return bare.mode;
  else if (cmd == "ping") return args;
  else if (cmd == "payload_configs") {
    nlohmann::json configs = nlohmann::json::array();
    // BARE_CONFIGS lists "<chunk KiB>:<in flight>" pairs; for example, "1024:8,4096:2" becomes
    // [[1024,8],[4096,2]].
    const char* list = g_getenv("BARE_CONFIGS");
    // The save mode sends 512 MiB: only the pipelines that came out best for 256 MiB.
    const char* fallback = bare.mode == "save" ? "1024:8,2048:4,4096:4"
                                               : "1024:1,1024:2,1024:4,1024:8,2048:1,2048:4,4096:1,4096:2,4096:4";
    std::string text = list ? list : fallback;
    for (std::size_t at = 0; at < text.size();) {
      auto end = text.find(',', at);
      if (end == std::string::npos) end = text.size();
      auto item = text.substr(at, end - at);
      auto colon = item.find(':');
      configs.push_back({std::stoi(item.substr(0, colon)), std::stoi(item.substr(colon + 1))});
      at = end + 1;
    }
    return configs;
  }
  else if (cmd == "report") say("report " + args.dump());
  else if (cmd == "dl_prepare") prepare_download(args.at("size").get<std::size_t>());
  else if (cmd == "download_mechanisms") {
    const char* list = g_getenv("BARE_DOWNLOADS");
    std::string text = list ? list
                            : "scheme bytes,scheme copy,scheme data,scheme stream,scheme inline,ranges 4 MiB x 4,"
                              "ranges 64 MiB x 2,reply array_buffer,reply typed_array,reply base64,shared memory";
    nlohmann::json names = nlohmann::json::array();
    // The loop runs while at <= size, so "a,b" yields ["a","b"], a trailing comma adds an empty
    // name, and an empty list yields one empty name.
    for (std::size_t at = 0; at <= text.size();) {
      auto end = std::min(text.find(',', at), text.size());
      names.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return names;
  }
  else if (cmd == "dl_stats") return {{"stream_reads", bare.stream_reads.load()}, {"largest_read", bare.largest_read.load()}};
  else if (cmd == "payload_begin") {
    bare.payload_size = args.at("total").get<std::size_t>();
    // A fresh destination each time, as a host handing the bytes to a command must allocate one.
    bare.payload.reset(new std::uint8_t[bare.payload_size]);
    bare.payload_received = 0;
  } else if (cmd == "payload_end") {
    // A payload counts as good only if the byte count matches and the contents pass
    // payload_intact. The buffer is freed either way.
    bool ok = bare.payload_received == bare.payload_size &&
              bench::payload_intact({bare.payload.get(), bare.payload_size});
    bare.payload.reset();
    return {{"ok", ok}, {"received", bare.payload_received}};
  } else if (cmd == "quit") {
    // Quitting is deferred to an idle callback, so this message's reply is still sent before the
    // main loop stops.
    g_idle_add([](gpointer) -> gboolean { gtk_main_quit(); return G_SOURCE_REMOVE; }, nullptr);
  }
  return nullptr;
}

// The download bytes (the first `size` of them) as a script message's reply value: an
// ArrayBuffer over them, a Uint8Array over that, or a base64 string.
JSCValue* bytes_reply(JSCContext* context, const nlohmann::json& args) {
  // The requested size is clamped to the prepared source.
  std::size_t size = std::min(args.at("size").get<std::size_t>(), bare.source_size);
  std::string as = args.at("as").get<std::string>();
  if (as == "base64") {
    char* text = g_base64_encode(bare.source.get(), size);
    JSCValue* value = jsc_value_new_string(context, text);
    g_free(text);
    return value;
  }
  // The ArrayBuffer points straight at the source with no destroy function, so the source must
  // outlive the value.
  JSCValue* buffer = jsc_value_new_array_buffer(context, bare.source.get(), size, nullptr, nullptr);
  if (as == "array_buffer") return buffer;
  // The typed array covers the whole buffer, from offset 0 with length -1. Any "as" other than
  // base64 or array_buffer returns it. The local buffer reference is dropped afterwards.
  JSCValue* typed = jsc_value_new_typed_array_with_buffer(buffer, JSC_TYPED_ARRAY_UINT8, 0, -1);
  g_object_unref(buffer);
  return typed;
}

// Both the "bare" and the "bareworld" handlers arrive here.
gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  if (!jsc_value_is_string(value)) {
    // The "probe" mode posts an ArrayBuffer and a Uint8Array: say what arrived of them.
    gsize size = 0;
    if (jsc_value_is_array_buffer(value)) jsc_value_array_buffer_get_data(value, &size);
    if (jsc_value_is_typed_array(value)) jsc_value_typed_array_get_data(value, &size);
    say(std::string("probe array_buffer=") + (jsc_value_is_array_buffer(value) ? "yes" : "no") +
        " typed_array=" + (jsc_value_is_typed_array(value) ? "yes" : "no") + " bytes=" + std::to_string(size));
    GPtr<JSCValue> none(jsc_value_new_null(jsc_value_get_context(value)));
    webkit_script_message_reply_return_value(reply, none.get());
    return TRUE;
  }
  char* text = jsc_value_to_string(value);
  // Parsing without exceptions turns bad JSON into a discarded value. That value is not an object,
  // so the reply becomes null.
  auto message = nlohmann::json::parse(text, nullptr, false);
  g_free(text);
  JSCContext* context = jsc_value_get_context(value);
  // Without a memfd, dl_shared falls through to answer and gets null.
  if (message.is_object() && message.value("cmd", "") == "dl_shared" && bare.shared_fd >= 0) {
    send_shared(context, reply);
    return TRUE;
  }
  if (message.is_object() && message.value("cmd", "") == "dl_reply" && bare.source) {
    GPtr<JSCValue> out(bytes_reply(context, message["args"]));
    webkit_script_message_reply_return_value(reply, out.get());
    return TRUE;
  }
  nlohmann::json result;
  // On a non-const json, message["args"] inserts null when args is absent.
  if (message.is_object() && message.contains("cmd")) result = answer(message["cmd"].get<std::string>(), message["args"]);
  // The reply value is built from JSON text, so only JSON-representable results cross back.
  GPtr<JSCValue> out(jsc_value_new_from_json(context, result.dump().c_str()));
  webkit_script_message_reply_return_value(reply, out.get());
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  // Flags are taken in pairs; an unknown flag is skipped together with its value. --tree loads the
  // files immediately.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string_view flag = argv[i];
    if (flag == "--mode") bare.mode = argv[i + 1];
    else if (flag == "--tree") load_tree(argv[i + 1]);
  }
  gtk_init(&argc, &argv);

  WebKitWebContext* context = webkit_web_context_get_default();
  if (bare.mode == "download") {
    // The extension sits in a directory beside the program; only this mode loads it.
    static std::string extensions = (std::filesystem::canonical("/proc/self/exe").parent_path() / "bare_web_extension").string();
    g_signal_connect(context, "initialize-web-extensions", G_CALLBACK(+[](WebKitWebContext* c, gpointer) {
      webkit_web_context_set_web_extensions_directory(c, extensions.c_str());
    }), nullptr);
  }
  webkit_web_context_register_uri_scheme(context, "bare", on_scheme, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // The "bare" scheme is registered as secure and CORS-enabled.
  webkit_security_manager_register_uri_scheme_as_secure(security, "bare");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bare");

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // The detail after "::" ties each connection to one handler name.
  g_signal_connect(content, "script-message-with-reply-received::bare", G_CALLBACK(on_message), nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "bare", nullptr);
  // The same handler once more, reachable only from a script world of the top frame: the page
  // talks to it through DOM events. Measures what hiding the channel from subframes costs.
  g_signal_connect(content, "script-message-with-reply-received::bareworld", G_CALLBACK(on_message), nullptr);
  // This handler exists only in the named world, which is where the relay script below runs.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "bareworld", world_name);
  // The relay is injected into the top frame only, at document start, and only on pages matching
  // allowed_pages.
  WebKitUserScript* relay = webkit_user_script_new_for_world(
      world_relay, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world_name,
      allowed_pages, nullptr);
  webkit_user_content_manager_add_script(content, relay);
  webkit_user_script_unref(relay);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  gtk_window_maximize(GTK_WINDOW(window));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
  // The view keeps its own reference to the content manager.
  g_object_unref(content);
  gtk_container_add(GTK_CONTAINER(window), view);
  // Set before the load, so send_shared has a view for any message that arrives.
  bare.view = WEBKIT_WEB_VIEW(view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://app/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
