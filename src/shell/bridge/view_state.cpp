#include "shell/bridge/view_state.h"

#include <algorithm>
#include <utility>

namespace shell::bridge {

std::uint64_t Downloads::put(ipc::Bytes bytes) {
  if (waiting_.size() >= max_waiting) return 0;
  std::uint64_t id = next_++;
  waiting_.emplace(id, std::move(bytes));
  return id;
}

std::optional<ipc::Bytes> Downloads::take(std::uint64_t id) {
  auto found = waiting_.find(id);
  if (found == waiting_.end()) return std::nullopt;
  ipc::Bytes bytes = std::move(found->second);
  waiting_.erase(found);
  return bytes;
}

void ViewState::forget_document() {
  token.clear();
  uploads.clear();
  downloads->clear();
}

bool ViewState::register_token(std::string_view candidate) {
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  if (!token.empty() || candidate.size() != 32 || !std::ranges::all_of(candidate, hex)) return false;
  token = candidate;
  return true;
}

}  // namespace shell::bridge
