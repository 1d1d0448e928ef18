#pragma once
// How a request of the page under the app's own scheme becomes an embedded asset.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/assets/asset_stream_decoder.h"
#include "context/assets/asset_table.h"

namespace context::assets {

struct ServedAsset {
  std::string key;                  // the key actually served, e.g. "/index.html" for "/crop"
  std::vector<std::uint8_t> bytes;  // decompressed
  std::string_view content_type;    // constant text
};

// request_path is the URI's path alone (no query, no fragment), still percent-encoded.
// Tries the key, then ".html", then "/index.html" appended, then the start page; nothing only
// when even the start page is missing. No content-security policy is applied.
std::optional<ServedAsset> serve_request(const AssetTable& table, std::string_view request_path);

// What serve_request answers, without decoding all of the asset first: the same key and content
// type, the leading bytes the type was read from, and a decoder that holds the rest. A stream that
// fails within its leading bytes counts as missing, as there; a failure further on shows only when
// `rest` reaches it.
struct OpenedAsset {
  std::string key;
  std::string_view content_type;    // constant text
  std::vector<std::uint8_t> head;   // decompressed
  AssetStreamDecoder rest;
};

std::optional<OpenedAsset> open_request(const AssetTable& table, std::string_view request_path);

// The key serve_request looks up first: one trailing "/" dropped, percent escapes decoded with
// invalid UTF-8 replaced by U+FFFD, empty made "index.html", one leading "/" dropped, "/" prefixed.
std::string request_key(std::string_view request_path);

}  // namespace context::assets
