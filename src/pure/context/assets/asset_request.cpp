/*
 * Turns a still-encoded request path into a table key and tries a fixed chain of candidate keys
 * against an AssetTable. serve_request answers with the whole decompressed asset. open_request
 * answers with just enough leading bytes to fix the content type, plus a decoder for the rest.
 * Both run the same chain through resolve, and a candidate counts only when the callback returns a
 * value for it.
 */
#include "context/assets/asset_request.h"

#include "context/assets/content_type.h"
#include "context/assets/percent_decode.h"

namespace context::assets {

std::string request_key(std::string_view request_path) {
  // Dropping the slash first makes "/docs/" try "/docs.html" and "/docs/index.html" rather than
  // "/docs/.html"; "/" becomes empty and so "/index.html".
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  std::string path = percent_decode_lossy(request_path);
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }
  return "/" + path;
}

namespace {

// The candidates of a request in order; `attempt` gives nothing for a key it cannot serve.
template <typename Attempt>
auto resolve(std::string_view request_path, Attempt attempt) -> decltype(attempt(std::string())) {
  std::string key = request_key(request_path);
  if (auto served = attempt(key)) return served;
  if (auto served = attempt(key + ".html")) return served;
  if (auto served = attempt(key + "/index.html")) return served;
  return attempt("/index.html");
}

}  // namespace

std::optional<ServedAsset> serve_request(const AssetTable& table, std::string_view request_path) {
  // A stream that does not decode counts as missing, so every step falls through to the next.
  return resolve(request_path, [&table](std::string candidate) -> std::optional<ServedAsset> {
    auto bytes = table.get(candidate);
    if (!bytes) return std::nullopt;
    const std::string_view type = content_type_for(candidate, *bytes);
    return ServedAsset{std::move(candidate), std::move(*bytes), type};
  });
}

std::optional<OpenedAsset> open_request(const AssetTable& table, std::string_view request_path) {
  return resolve(request_path, [&table](std::string candidate) -> std::optional<OpenedAsset> {
    auto entry = table.lookup(candidate);
    if (!entry) return std::nullopt;
    AssetStreamDecoder decoder(entry->stream);
    std::vector<std::uint8_t> head;
    // An empty chunk ends a short asset early; a decode error drops this candidate so the next one
    // is tried.
    while (!content_type_settled(head)) {
      auto chunk = decoder.next();
      if (!chunk) return std::nullopt;
      if (chunk->empty()) break;
      head.insert(head.end(), chunk->begin(), chunk->end());
    }
    const std::string_view type = content_type_for(candidate, head);
    return OpenedAsset{std::move(candidate), type, std::move(head), std::move(decoder)};
  });
}

}  // namespace context::assets
