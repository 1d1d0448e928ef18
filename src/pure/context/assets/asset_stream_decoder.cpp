#include "context/assets/asset_stream_decoder.h"

#include <algorithm>
#include <optional>

#include <brotli/decode.h>

namespace context::assets {
namespace {

// The decoder numbers its allocation failures from -21 down to -30.
bool failed_allocation(BrotliDecoderErrorCode code) noexcept {
  return code <= BROTLI_DECODER_ERROR_ALLOC_CONTEXT_MODES && code >= BROTLI_DECODER_ERROR_ALLOC_BLOCK_TYPE_TREES;
}

// Given all of its input at once the decoder runs on to the end of a block or of its window, which
// for a file smaller than the window is the whole file; fed in steps, its first bytes are ready at once.
constexpr std::size_t input_step = 16384;

}  // namespace

struct AssetStreamDecoder::State {
  BrotliDecoderState* decoder = nullptr;
  const std::uint8_t* in = nullptr;
  std::size_t in_left = 0;
  bool done = false;
  std::optional<DecodeError> error;

  ~State() {
    if (decoder != nullptr) BrotliDecoderDestroyInstance(decoder);
  }
};

AssetStreamDecoder::AssetStreamDecoder(std::span<const std::uint8_t> stream) : state_(std::make_unique<State>()) {
  state_->decoder = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  state_->in = stream.data();
  state_->in_left = stream.size();
  if (state_->decoder == nullptr) state_->error = DecodeError::no_memory;
}

AssetStreamDecoder::~AssetStreamDecoder() = default;
AssetStreamDecoder::AssetStreamDecoder(AssetStreamDecoder&&) noexcept = default;
AssetStreamDecoder& AssetStreamDecoder::operator=(AssetStreamDecoder&&) noexcept = default;

std::expected<std::span<const std::uint8_t>, DecodeError> AssetStreamDecoder::next(std::size_t max_bytes) {
  State& s = *state_;
  if (s.error) return std::unexpected(*s.error);
  if (max_bytes == 0) max_bytes = 1;
  while (true) {
    // The chunk comes straight out of the decoder's own window, so nothing is copied here.
    if (BrotliDecoderHasMoreOutput(s.decoder)) {
      std::size_t size = max_bytes;
      const std::uint8_t* chunk = BrotliDecoderTakeOutput(s.decoder, &size);
      return std::span<const std::uint8_t>(chunk, size);
    }
    if (s.done) return std::span<const std::uint8_t>();
    std::size_t no_room = 0;
    std::size_t in_now = std::min(s.in_left, input_step);
    const std::uint8_t* in_next = s.in;
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(s.decoder, &in_now, &in_next, &no_room, nullptr, nullptr);
    s.in_left -= static_cast<std::size_t>(in_next - s.in);
    s.in = in_next;
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        s.done = true;
        if (s.in_left != 0) s.error = DecodeError::trailing;
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        if (s.in_left == 0) s.error = DecodeError::truncated;
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      case BROTLI_DECODER_RESULT_ERROR:
        s.error = failed_allocation(BrotliDecoderGetErrorCode(s.decoder)) ? DecodeError::no_memory
                                                                           : DecodeError::corrupt;
        break;
    }
    if (s.error) return std::unexpected(*s.error);
  }
}

}  // namespace context::assets
