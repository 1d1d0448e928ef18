#pragma once
// Decodes one brotli stream chunk by chunk, so a caller can hand an asset on (to a web view, from
// any thread) without holding the whole decompressed file at once.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>

namespace context::assets {

enum class DecodeError : std::uint8_t {
  corrupt,    // the stream is not valid brotli
  truncated,  // the stream ends before the data does
  trailing,   // bytes follow the end of the stream
  no_memory,  // the decoder could not allocate its state or window
};

class AssetStreamDecoder {
 public:
  explicit AssetStreamDecoder(std::span<const std::uint8_t> stream);
  ~AssetStreamDecoder();
  AssetStreamDecoder(AssetStreamDecoder&&) noexcept;
  AssetStreamDecoder& operator=(AssetStreamDecoder&&) noexcept;
  AssetStreamDecoder(const AssetStreamDecoder&) = delete;
  AssetStreamDecoder& operator=(const AssetStreamDecoder&) = delete;

  // The next chunk of at most max_bytes decompressed bytes; empty once the stream is complete.
  // The chunk lives in the decoder and stays valid until the next call. After an error every
  // further call repeats it.
  std::expected<std::span<const std::uint8_t>, DecodeError> next(std::size_t max_bytes = 65536);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace context::assets
