#pragma once
// Puts a large byte payload back together from the chunks the bridge sends with several in
// flight. Chunks may arrive in any order; each lands at its own offset, and a call may take the
// payload only once every byte has arrived.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "shell/ipc/command_call.h"

namespace shell::bridge {

namespace upload_text {
inline constexpr std::string_view too_large = "IPC payload is too large";
inline constexpr std::string_view too_many = "too many IPC payloads in flight";
inline constexpr std::string_view bad_chunk = "IPC payload chunk does not fit its payload";
inline constexpr std::string_view unknown = "IPC payload is unknown or incomplete";
inline constexpr std::string_view unreadable = "IPC payload could not be read";
}  // namespace upload_text

// Appends the bytes of one chunk to `into`; false when they could not be read. It may stop once
// more than `limit` bytes came, as the chunk is too long for its payload then anyway.
using ChunkReader = std::function<bool(ipc::Bytes& into, std::size_t limit)>;

class UploadAssembler {
 public:
  static constexpr std::uint64_t max_payload = std::uint64_t{4} << 30;
  static constexpr std::size_t max_open_uploads = 64;

  // Adds one chunk; an error drops the whole upload, so a broken payload never reaches a command.
  // A chunk that continues the bytes received so far is read straight onto their end, so its
  // bytes are written once, into memory the payload keeps.
  std::expected<void, std::string_view> add(std::uint64_t upload, std::uint64_t offset, std::uint64_t total,
                                            const ChunkReader& read);
  std::expected<void, std::string_view> add(std::uint64_t upload, std::uint64_t offset, std::uint64_t total,
                                            ipc::Bytes chunk);
  // The complete payload, removed from the assembler.
  std::expected<ipc::Bytes, std::string_view> take(std::uint64_t upload);
  // Forgets every upload, e.g. when the page that sent them goes away.
  void clear() { uploads_.clear(); }
  [[nodiscard]] std::size_t open_uploads() const { return uploads_.size(); }

 private:
  struct Upload {
    std::uint64_t total = 0;
    ipc::Bytes bytes;                                // the contiguous prefix received so far
    std::map<std::uint64_t, ipc::Bytes> ahead;       // chunks past the prefix, by offset
  };
  std::map<std::uint64_t, Upload> uploads_;
};

}  // namespace shell::bridge
