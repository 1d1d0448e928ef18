#include "shell/bridge/upload_assembler.h"

#include <malloc.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace shell::bridge {

namespace {

// Large freed buffers can stay in the allocator's arenas; an abandoned transfer gives them back.
void return_freed_memory() { malloc_trim(0); }

}  // namespace

std::expected<void, std::string_view> UploadAssembler::fail(Uploads::iterator upload, std::string_view why) {
  erase(upload);
  return std::unexpected(why);
}

void UploadAssembler::erase(Uploads::iterator upload) {
  held_ -= upload->second.held;
  uploads_.erase(upload);
}

std::expected<void, std::string_view> UploadAssembler::admit(std::uint64_t upload, std::uint64_t offset,
                                                             std::uint64_t total, std::size_t size,
                                                             Clock::time_point now) {
  if (total > max_payload || total > max_held_bytes) return std::unexpected(upload_text::too_large);
  auto found = uploads_.find(upload);
  if (found == uploads_.end()) {
    if (uploads_.size() >= max_open_uploads) return std::unexpected(upload_text::too_many);
    found = uploads_.emplace(upload, Upload{total, 0, 0, {}, {}, now}).first;
  }
  if (total != found->second.total || offset >= total) return fail(found, upload_text::bad_chunk);
  if (held_ + size > max_held_bytes) return fail(found, upload_text::over_budget);
  found->second.last_activity = now;
  return {};
}

std::expected<void, std::string_view> UploadAssembler::add(std::uint64_t upload, std::uint64_t offset,
                                                           std::uint64_t total, const ChunkReader& read,
                                                           Clock::time_point now) {
  if (auto admitted = admit(upload, offset, total, 0, now); !admitted) return admitted;
  auto found = uploads_.find(upload);
  Upload& target = found->second;
  if (offset < target.received) return fail(found, upload_text::bad_chunk);
  // No chunk is longer than one message, however much room its payload has left.
  const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(total - offset, max_page_message_size));
  if (offset > target.received) {
    // Held back until the bytes before it arrive; overlapping chunks are a broken upload.
    ipc::Bytes chunk;
    if (!read(chunk, room)) return fail(found, upload_text::unreadable);
    if (chunk.empty() || chunk.size() > room) return fail(found, upload_text::bad_chunk);
    if (held_ + chunk.size() > max_held_bytes) return fail(found, upload_text::over_budget);
    auto next = target.ahead.lower_bound(offset);
    if (next != target.ahead.end() && next->first < offset + chunk.size()) return fail(found, upload_text::bad_chunk);
    if (next != target.ahead.begin()) {
      auto before = std::prev(next);
      if (before->first + before->second.size() > offset) return fail(found, upload_text::bad_chunk);
    }
    target.held += chunk.size();
    held_ += chunk.size();
    target.ahead.emplace(offset, std::move(chunk));
    return {};
  }
  ipc::Bytes& bytes = target.bytes;
  std::size_t before = bytes.size();
  if (bytes.capacity() - before < room) {
    std::uint64_t wanted = std::max<std::uint64_t>(std::uint64_t{bytes.capacity()} * 2, before + room);
    bytes.reserve(static_cast<std::size_t>(std::min(wanted, total)));
  }
  if (!read(bytes, room)) return fail(found, upload_text::unreadable);
  std::size_t got = bytes.size() - before;
  if (got == 0 || got > room) return fail(found, upload_text::bad_chunk);
  target.held += got;
  held_ += got;
  if (held_ > max_held_bytes) return fail(found, upload_text::over_budget);
  while (!target.ahead.empty() && target.ahead.begin()->first == bytes.size()) {
    auto node = target.ahead.extract(target.ahead.begin());
    bytes.insert(bytes.end(), node.mapped().begin(), node.mapped().end());
  }
  target.received = bytes.size();
  if (!target.ahead.empty() && target.ahead.begin()->first < target.received) return fail(found, upload_text::bad_chunk);
  return {};
}

std::expected<void, std::string_view> UploadAssembler::add(std::uint64_t upload, std::uint64_t offset,
                                                           std::uint64_t total, ipc::Bytes chunk,
                                                           Clock::time_point now) {
  return add(upload, offset, total, [&chunk](ipc::Bytes& into, std::size_t) {
    into.insert(into.end(), chunk.begin(), chunk.end());
    return true;
  }, now);
}

std::expected<ipc::Bytes, std::string_view> UploadAssembler::take(std::uint64_t upload) {
  auto found = uploads_.find(upload);
  if (found == uploads_.end()) return std::unexpected(upload_text::unknown);
  if (found->second.received != found->second.total) {
    fail(found, upload_text::unknown);
    return std::unexpected(upload_text::unknown);
  }
  ipc::Bytes bytes = std::move(found->second.bytes);
  erase(found);
  return bytes;
}

bool UploadAssembler::drop_idle(Clock::time_point now) {
  bool dropped = false;
  for (auto upload = uploads_.begin(); upload != uploads_.end();) {
    auto current = upload++;
    if (now - current->second.last_activity < idle_timeout) continue;
    erase(current);
    dropped = true;
  }
  if (dropped) return_freed_memory();
  return dropped;
}

void UploadAssembler::clear() {
  if (uploads_.empty()) return;
  uploads_.clear();
  held_ = 0;
  return_freed_memory();
}

}  // namespace shell::bridge
