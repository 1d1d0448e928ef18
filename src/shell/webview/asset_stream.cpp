/*
 * Wraps an opened asset in a pollable GInputStream: each read first hands out the asset's already
 * decoded head, then asks the rest for the next chunk. The stream owns one heap AssetReader, which
 * new_asset_stream sets and finalize deletes. The blocking read and the nonblocking read both go
 * through that reader. The stream always reports itself readable and its poll source fires at
 * once, so no read waits.
 */
#include "webview/asset_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace shell::webview {

namespace {

struct AssetReader {
  context::assets::OpenedAsset asset;
  std::size_t head_sent = 0;

  // Head bytes go out alone, so one read never mixes head and rest; e.g. a 10000-byte head under
  // 8192-byte reads gives 8192, then 1808, then rest chunks. A null chunk means the rest failed to
  // decode; an empty one returns 0, which the stream's caller reads as its end.
  gssize read(void* buffer, std::size_t count, GError** error) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::vector<std::uint8_t>& head = asset.head;
    if (head_sent < head.size()) {
      std::size_t size = std::min(count, head.size() - head_sent);
      std::memcpy(out, head.data() + head_sent, size);
      head_sent += size;
      return static_cast<gssize>(size);
    }
    auto chunk = asset.rest.next(count);
    if (!chunk) {
      g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "the asset does not decode");
      return -1;
    }
    if (!chunk->empty()) std::memcpy(out, chunk->data(), chunk->size());
    return static_cast<gssize>(chunk->size());
  }
};

}  // namespace

}  // namespace shell::webview

extern "C" {

struct _ParchmintAssetStream {
  GInputStream parent_instance;
  shell::webview::AssetReader* reader;
};

static void parchmint_asset_stream_pollable_init(GPollableInputStreamInterface* iface);

G_DECLARE_FINAL_TYPE(ParchmintAssetStream, parchmint_asset_stream, PARCHMINT, ASSET_STREAM, GInputStream)
G_DEFINE_TYPE_WITH_CODE(ParchmintAssetStream, parchmint_asset_stream, G_TYPE_INPUT_STREAM,
                        G_IMPLEMENT_INTERFACE(G_TYPE_POLLABLE_INPUT_STREAM, parchmint_asset_stream_pollable_init))

static gssize parchmint_asset_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable*,
                                          GError** error) {
  // A zero-length read answers 0 at once and never pulls a chunk from the rest.
  if (count == 0) return 0;
  return PARCHMINT_ASSET_STREAM(stream)->reader->read(buffer, count, error);
}

static gboolean parchmint_asset_stream_readable(GPollableInputStream*) { return TRUE; }

static gssize parchmint_asset_stream_read_nonblocking(GPollableInputStream* stream, void* buffer, gsize count,
                                                      GError** error) {
  return parchmint_asset_stream_read(G_INPUT_STREAM(stream), buffer, count, nullptr, error);
}

static GSource* parchmint_asset_stream_source(GPollableInputStream* stream, GCancellable* cancellable) {
  // A zero-delay timeout dispatches on the next loop turn, which matches is_readable's constant
  // TRUE.
  GSource* ready = g_timeout_source_new(0);
  GSource* source = g_pollable_source_new_full(stream, ready, cancellable);
  g_source_unref(ready);
  return source;
}

static void parchmint_asset_stream_pollable_init(GPollableInputStreamInterface* iface) {
  iface->is_readable = parchmint_asset_stream_readable;
  iface->create_source = parchmint_asset_stream_source;
  iface->read_nonblocking = parchmint_asset_stream_read_nonblocking;
}

static void parchmint_asset_stream_finalize(GObject* object) {
  // Deleting the reader frees the asset with it; a null reader makes this a no-op.
  delete PARCHMINT_ASSET_STREAM(object)->reader;
  G_OBJECT_CLASS(parchmint_asset_stream_parent_class)->finalize(object);
}

static void parchmint_asset_stream_class_init(ParchmintAssetStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = parchmint_asset_stream_finalize;
  G_INPUT_STREAM_CLASS(klass)->read_fn = parchmint_asset_stream_read;
}

static void parchmint_asset_stream_init(ParchmintAssetStream* stream) { stream->reader = nullptr; }

}  // extern "C"

namespace shell::webview {

GInputStream* new_asset_stream(context::assets::OpenedAsset asset) {
  auto* stream = PARCHMINT_ASSET_STREAM(g_object_new(parchmint_asset_stream_get_type(), nullptr));
  stream->reader = new AssetReader{std::move(asset)};
  return G_INPUT_STREAM(stream);
}

}  // namespace shell::webview
