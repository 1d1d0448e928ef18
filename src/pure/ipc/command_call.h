#pragma once
// One IPC call of the page as the shell hands it to a command: name, payload, reply channel
// and application handle. Free of GTK so commands and their tests need no display.

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app_handle.h"
#include "file_descriptor.h"
#include "ipc/segmented_bytes.h"

namespace shell::ipc {

using Bytes = std::vector<std::uint8_t>;

// A JSON argument object, or raw bytes when the page sent a byte payload.
using Payload = std::variant<nlohmann::json, SegmentedBytes>;

// The bytes of an open regular file, answered without reading them into the host: the descriptor
// (read-only) goes to the page's side, which reads up to `size` bytes from offset 0.
struct FileBytes {
  FileDescriptor fd;
  std::uint64_t size = 0;

  // The same open descriptor, so the same answer.
  friend bool operator==(const FileBytes& a, const FileBytes& b) { return a.fd.get() == b.fd.get() && a.size == b.size; }
};

// What a command answers on success: a JSON value, or bytes the page receives as a Uint8Array.
using Reply = std::variant<nlohmann::json, Bytes, FileBytes>;

// Success value, or the rejection value the page's promise is rejected with.
using Answer = std::expected<Reply, nlohmann::json>;

// Accepts exactly one answer; the first one wins and later ones are dropped.
class ReplyChannel {
 public:
  using Sink = std::move_only_function<void(Answer)>;

  explicit ReplyChannel(Sink sink) : sink_(std::move(sink)) {}
  ReplyChannel(ReplyChannel&&) noexcept = default;
  ReplyChannel& operator=(ReplyChannel&&) noexcept = default;

  void resolve(nlohmann::json value) { answer(Answer{std::move(value)}); }
  void resolve(Bytes bytes) { answer(Answer{std::move(bytes)}); }
  void resolve(FileBytes file) { answer(Answer{std::move(file)}); }
  void reject(nlohmann::json value) { answer(std::unexpected(std::move(value))); }
  [[nodiscard]] bool answered() const { return !sink_; }

 private:
  void answer(Answer answer) {
    if (!sink_) return;
    auto sink = std::exchange(sink_, nullptr);
    sink(std::move(answer));
  }
  Sink sink_;
};

struct CommandCall {
  std::string name;
  Payload payload;
  ReplyChannel reply;
  AppHandle app;
  // The JSON arguments sent beside a byte payload (a handle, a path and its options); null otherwise.
  nlohmann::json byte_args = nullptr;
};

// Returns true when it handled (and answered) the call; false leaves the call unanswered for the shell.
using IpcHandler = std::function<bool(CommandCall&)>;

}  // namespace shell::ipc
