/*
 * Keeps each chunked upload by id, with its chunks stored by offset, plus held_, the bytes held
 * across all uploads. admit checks limits before a body is read. add reads one chunk with a
 * bounded reader, refuses one that is empty, too long or overlapping, then stores it. take hands
 * over the pieces in offset order once the bytes held equal the total. Every failure erases the
 * whole upload, which keeps held_ equal to the sum of the uploads' held counts.
 */
#include "bridge/upload_assembler.h"

#include <malloc.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "bridge/texts.h"

namespace shell::bridge {

namespace {

// Large freed buffers can stay in the allocator's arenas; an abandoned transfer gives them back.
void return_freed_memory() { malloc_trim(0); }

}  // namespace

// The upload is erased before the error returns, so its bytes leave the shared budget at once.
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
  // With max_held_bytes at 1 GiB below max_payload's 4 GiB, the budget is the limit that binds. A
  // total that could never fit is refused before any entry is made.
  if (total > max_payload || total > max_held_bytes) return std::unexpected(text::payload_too_large);
  auto found = uploads_.find(upload);
  if (found == uploads_.end()) {
    // A new id is taken only while fewer than 64 uploads are open.
    if (uploads_.size() >= max_open_uploads) return std::unexpected(text::too_many_payloads);
    found = uploads_.emplace(upload, Upload{total, 0, {}, now}).first;
  }
  // The first chunk fixes the total. A later chunk that claims another total, or starts at or past
  // the end, drops the upload.
  if (total != found->second.total || offset >= total) return fail(found, text::bad_chunk);
  if (held_ + size > max_held_bytes) return fail(found, text::over_budget);
  found->second.last_activity = now;
  return {};
}

std::expected<void, std::string_view> UploadAssembler::add(std::uint64_t upload, std::uint64_t offset,
                                                           std::uint64_t total, const ChunkReader& read,
                                                           Clock::time_point now) {
  // Admitted with size 0 because the chunk's length is known only after reading; the budget is
  // checked again with the real length below.
  if (auto admitted = admit(upload, offset, total, 0, now); !admitted) return admitted;
  auto found = uploads_.find(upload);
  Upload& target = found->second;
  // No chunk is longer than one message, however much room its payload has left.
  const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(total - offset, max_page_message_size));
  ipc::Piece chunk;
  if (!read(chunk, room)) return fail(found, text::unreadable_payload);
  if (chunk.empty() || chunk.size() > room) return fail(found, text::bad_chunk);
  if (held_ + chunk.size() > max_held_bytes) return fail(found, text::over_budget);
  // Chunks that overlap are a broken upload; without overlaps, `total` bytes held is every byte.
  auto next = target.chunks.lower_bound(offset);
  if (next != target.chunks.end() && next->first < offset + chunk.size()) return fail(found, text::bad_chunk);
  if (next != target.chunks.begin()) {
    auto before = std::prev(next);
    if (before->first + before->second.size() > offset) return fail(found, text::bad_chunk);
  }
  target.held += chunk.size();
  held_ += chunk.size();
  // next is exactly where the new offset belongs, so it serves as the insertion hint.
  target.chunks.emplace_hint(next, offset, std::move(chunk));
  return {};
}

std::expected<void, std::string_view> UploadAssembler::add(std::uint64_t upload, std::uint64_t offset,
                                                           std::uint64_t total, const ipc::Bytes& chunk,
                                                           Clock::time_point now) {
  return add(upload, offset, total, [&chunk](ipc::Piece& into, std::size_t) {
    into.assign(chunk.begin(), chunk.end());
    return true;
  }, now);
}

std::expected<ipc::SegmentedBytes, std::string_view> UploadAssembler::take(std::uint64_t upload) {
  auto found = uploads_.find(upload);
  if (found == uploads_.end()) return std::unexpected(text::unknown_payload);
  // An incomplete payload is dropped as well, so a call that asked for it early cannot take it
  // later.
  if (found->second.held != found->second.total) {
    fail(found, text::unknown_payload);
    return std::unexpected(text::unknown_payload);
  }
  ipc::SegmentedBytes bytes;
  // The map is in ascending offset order, so the pieces are appended in their byte order.
  for (auto& [offset, chunk] : found->second.chunks) bytes.append(std::move(chunk));
  erase(found);
  return bytes;
}

bool UploadAssembler::drop_idle(Clock::time_point now) {
  bool dropped = false;
  for (auto upload = uploads_.begin(); upload != uploads_.end();) {
    // The iterator is advanced before erasing, because erase invalidates current.
    auto current = upload++;
    // An upload silent for exactly idle_timeout counts as idle and is dropped.
    if (now - current->second.last_activity < idle_timeout) continue;
    erase(current);
    dropped = true;
  }
  if (dropped) return_freed_memory();
  return dropped;
}

void UploadAssembler::clear() {
  if (uploads_.empty()) return;
  // Every upload is gone, so held_ is reset outright instead of being reduced per entry.
  uploads_.clear();
  held_ = 0;
  return_freed_memory();
}

}  // namespace shell::bridge
