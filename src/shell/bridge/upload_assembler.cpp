#include "shell/bridge/upload_assembler.h"

#include <utility>

namespace shell::bridge {

std::expected<void, std::string_view> UploadAssembler::add(std::uint64_t upload, std::uint64_t offset,
                                                           std::uint64_t total, const ChunkReader& read) {
  if (total > max_payload) return std::unexpected(upload_text::too_large);
  auto found = uploads_.find(upload);
  if (found == uploads_.end()) {
    if (uploads_.size() >= max_open_uploads) return std::unexpected(upload_text::too_many);
    found = uploads_.emplace(upload, Upload{}).first;
    found->second.total = total;
    found->second.bytes.reserve(total);
  }
  Upload& target = found->second;
  auto fail = [&](std::string_view why) -> std::expected<void, std::string_view> {
    uploads_.erase(found);
    return std::unexpected(why);
  };
  std::uint64_t received = target.bytes.size();
  if (total != target.total || offset > total || offset < received) return fail(upload_text::bad_chunk);
  const std::size_t room = total - offset;
  if (offset > received) {
    // Held back until the bytes before it arrive; overlapping chunks are a broken upload.
    ipc::Bytes chunk;
    if (!read(chunk, room)) return fail(upload_text::unreadable);
    if (chunk.empty() || chunk.size() > room) return fail(upload_text::bad_chunk);
    auto next = target.ahead.lower_bound(offset);
    if (next != target.ahead.end() && next->first < offset + chunk.size()) return fail(upload_text::bad_chunk);
    if (next != target.ahead.begin()) {
      auto before = std::prev(next);
      if (before->first + before->second.size() > offset) return fail(upload_text::bad_chunk);
    }
    target.ahead.emplace(offset, std::move(chunk));
    return {};
  }
  if (!read(target.bytes, room)) return fail(upload_text::unreadable);
  if (target.bytes.size() == received || target.bytes.size() > total) return fail(upload_text::bad_chunk);
  while (!target.ahead.empty() && target.ahead.begin()->first == target.bytes.size()) {
    auto node = target.ahead.extract(target.ahead.begin());
    target.bytes.insert(target.bytes.end(), node.mapped().begin(), node.mapped().end());
  }
  if (!target.ahead.empty() && target.ahead.begin()->first < target.bytes.size()) return fail(upload_text::bad_chunk);
  return {};
}

std::expected<void, std::string_view> UploadAssembler::add(std::uint64_t upload, std::uint64_t offset,
                                                           std::uint64_t total, ipc::Bytes chunk) {
  return add(upload, offset, total, [&chunk](ipc::Bytes& into, std::size_t) {
    into.insert(into.end(), chunk.begin(), chunk.end());
    return true;
  });
}

std::expected<ipc::Bytes, std::string_view> UploadAssembler::take(std::uint64_t upload) {
  auto found = uploads_.find(upload);
  if (found == uploads_.end()) return std::unexpected(upload_text::unknown);
  if (found->second.bytes.size() != found->second.total) {
    uploads_.erase(found);
    return std::unexpected(upload_text::unknown);
  }
  ipc::Bytes bytes = std::move(found->second.bytes);
  uploads_.erase(found);
  return bytes;
}

}  // namespace shell::bridge
