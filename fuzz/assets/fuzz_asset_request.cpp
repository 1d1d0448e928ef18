// Request paths of any bytes: percent escapes, invalid UTF-8, long paths. The resolution must end at
// one of its four candidates, serve exactly that asset's bytes and never lose the start page.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "context/assets/asset_request.h"
#include "context/assets/asset_table.h"
#include "context/assets/content_type.h"
#include "context/assets/utf8.h"

extern "C" {
// The table blob is the half-open range from fuzz_table_begin to fuzz_table_end, which table()
// reads as one span.
extern const std::uint8_t fuzz_table_begin[];
extern const std::uint8_t fuzz_table_end[];
}

namespace {

using namespace context::assets;

// Aborts instead of returning, so the fuzzer keeps the failing input; stderr names the property
// that broke.
void require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

// Loads the table once, on first use; a blob that does not load aborts at once, since every check
// below needs it.
const AssetTable& table() {
  static const AssetTable t = [] {
    auto checked = AssetTable::from_blob({fuzz_table_begin, fuzz_table_end});
    require(checked.has_value(), "the fuzz table loads");
    return *checked;
  }();
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  // Whatever bytes arrive, the key request_key derives must start with / and be valid UTF-8.
  const std::string key = request_key(path);
  require(key.starts_with('/'), "the key starts with /");
  require(is_valid_utf8(key), "the key is valid UTF-8");

  const auto served = serve_request(table(), path);
  require(served.has_value(), "the start page answers every request");
  // For key "/docs" the served asset may only be "/docs", "/docs.html", "/docs/index.html" or
  // "/index.html".
  require(served->key == key || served->key == key + ".html" || served->key == key + "/index.html" ||
              served->key == "/index.html",
          "the served key is one of the candidates");
  // The served bytes and type must match a direct lookup of the served key, so one asset's key
  // never carries another's content.
  require(served->bytes == table().get(served->key), "the served bytes are the asset's");
  require(served->content_type == content_type_for(served->key, served->bytes), "the type is the asset's");
  // The raw input, used as both name and content, must still get a non-empty type.
  require(!content_type_for(path, {data, size}).empty(), "every name and content has a type");
  return 0;
}
