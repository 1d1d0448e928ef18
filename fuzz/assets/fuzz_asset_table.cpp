// Table blobs of any bytes: a blob is either refused or every record it holds stays inside it, and
// every entry is found at its own index.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "context/assets/asset_stream_decoder.h"
#include "context/assets/asset_table.h"

namespace {

void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the input's length, so reading past it is caught.
  const std::vector<std::uint8_t> blob(data, data + size);
  const auto table = context::assets::AssetTable::from_blob(blob);
  if (!table) return 0;
  const auto inside = [&blob](const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    return n == 0 || (b >= blob.data() && b + n <= blob.data() + blob.size());
  };
  std::size_t index = 0;
  for (const auto entry : *table) {
    require(inside(entry.key.data(), entry.key.size()) && inside(entry.stream.data(), entry.stream.size()),
            "entries lie inside the blob");
    require(table->find(entry.key) == index++, "every entry is at its own index");
    // Decoding is bounded here: a few bytes of brotli can stand for gigabytes.
    context::assets::AssetStreamDecoder decoder(entry.stream);
    std::size_t decoded = 0;
    for (auto chunk = decoder.next(); chunk && !chunk->empty() && decoded < (1u << 20); chunk = decoder.next()) {
      decoded += chunk->size();
    }
  }
  for (const auto hash : table->script_hashes("/index.html").scripts) {
    require(inside(hash.source.data(), hash.source.size()), "hash texts lie inside the blob");
  }
  return 0;
}
