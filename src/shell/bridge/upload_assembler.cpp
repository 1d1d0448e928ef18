#include "shell/bridge/upload_assembler.h"

#include <utility>

namespace shell::bridge {

std::expected<void, std::string_view> UploadAssembler::add(std::uint64_t upload, std::uint64_t offset,
                                                           std::uint64_t total, ipc::Bytes chunk) {
  if (total > max_payload) return std::unexpected(upload_text::too_large);
  auto found = uploads_.find(upload);
  if (found == uploads_.end()) {
    if (uploads_.size() >= max_open_uploads) return std::unexpected(upload_text::too_many);
    found = uploads_.emplace(upload, Upload{}).first;
    found->second.total = total;
    found->second.bytes.reserve(total);
  }
  Upload& target = found->second;
  auto fail = [&]() -> std::expected<void, std::string_view> {
    uploads_.erase(found);
    return std::unexpected(upload_text::bad_chunk);
  };
  std::uint64_t received = target.bytes.size();
  if (total != target.total || chunk.empty() || offset > total || chunk.size() > total - offset) return fail();
  if (offset < received) return fail();
  if (offset > received) {
    // Held back until the bytes before it arrive; overlapping chunks are a broken upload.
    auto next = target.ahead.lower_bound(offset);
    if (next != target.ahead.end() && next->first < offset + chunk.size()) return fail();
    if (next != target.ahead.begin()) {
      auto before = std::prev(next);
      if (before->first + before->second.size() > offset) return fail();
    }
    target.ahead.emplace(offset, std::move(chunk));
    return {};
  }
  target.bytes.insert(target.bytes.end(), chunk.begin(), chunk.end());
  while (!target.ahead.empty() && target.ahead.begin()->first == target.bytes.size()) {
    auto node = target.ahead.extract(target.ahead.begin());
    target.bytes.insert(target.bytes.end(), node.mapped().begin(), node.mapped().end());
  }
  if (!target.ahead.empty() && target.ahead.begin()->first < target.bytes.size()) return fail();
  return {};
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
