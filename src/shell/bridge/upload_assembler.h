#pragma once
// Collects a large byte payload from the chunks the bridge sends with several in flight. Chunks
// may arrive in any order and are kept by offset, never joined; a call may take the payload only
// once every byte has arrived. Memory follows the bytes that came, never a total a
// chunk claims, and all unfinished payloads of a view share one budget.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <string_view>

#include "bridge/page_json.h"
#include "ipc/command_call.h"

namespace shell::bridge {

// Fills the empty `into` with the bytes of one chunk; false when they could not be read. It may
// stop once more than `limit` bytes came, as the chunk is too long for its payload then anyway.
using ChunkReader = std::function<bool(ipc::Piece& into, std::size_t limit)>;

class UploadAssembler {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::uint64_t max_payload = std::uint64_t{4} << 30;
  static constexpr std::size_t max_open_uploads = 64;
  // What all unfinished payloads of one view may hold together.
  static constexpr std::size_t max_held_bytes = std::size_t{1} << 30;
  // An upload that receives nothing for this long is abandoned.
  static constexpr std::chrono::seconds idle_timeout{30};

  // Whether a chunk of at most `size` bytes may be read for the upload at all: a wrong total, a
  // full table or an exhausted budget is refused before any byte of the body is held.
  std::expected<void, std::string_view> admit(std::uint64_t upload, std::uint64_t offset, std::uint64_t total,
                                              std::size_t size, Clock::time_point now);
  // Adds one chunk; an error drops the whole upload, so a broken payload never reaches a command.
  // Each chunk is read once, into a buffer of its own that the payload keeps as one of its pieces.
  std::expected<void, std::string_view> add(std::uint64_t upload, std::uint64_t offset, std::uint64_t total,
                                            const ChunkReader& read, Clock::time_point now);
  std::expected<void, std::string_view> add(std::uint64_t upload, std::uint64_t offset, std::uint64_t total,
                                            const ipc::Bytes& chunk, Clock::time_point now);
  // The complete payload, removed from the assembler.
  std::expected<ipc::SegmentedBytes, std::string_view> take(std::uint64_t upload);
  // Drops the uploads that received nothing since `now - idle_timeout`; true when any was dropped.
  bool drop_idle(Clock::time_point now);
  // Forgets every upload, e.g. when the page that sent them goes away.
  void clear();
  [[nodiscard]] std::size_t open_uploads() const { return uploads_.size(); }
  [[nodiscard]] std::size_t held_bytes() const { return held_; }

 private:
  struct Upload {
    std::uint64_t total = 0;
    std::size_t held = 0;                        // bytes of all chunks; complete at `total`
    std::map<std::uint64_t, ipc::Piece> chunks;  // by offset, none overlapping another
    Clock::time_point last_activity;
  };
  using Uploads = std::map<std::uint64_t, Upload>;

  std::expected<void, std::string_view> fail(Uploads::iterator upload, std::string_view why);
  void erase(Uploads::iterator upload);

  Uploads uploads_;
  std::size_t held_ = 0;
};

}  // namespace shell::bridge
