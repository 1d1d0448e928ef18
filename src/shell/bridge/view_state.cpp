/*
 * forget_document drops a document's token and uploads, and register_token accepts only a first
 * token of 32 lowercase hexadecimal characters, returning false otherwise.
 */
#include "bridge/view_state.h"

#include <algorithm>

namespace shell::bridge {

void ViewState::forget_document() {
  token.clear();
  uploads.clear();
}

bool ViewState::register_token(std::string_view candidate) {
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
  if (!token.empty() || candidate.size() != 32 || !std::ranges::all_of(candidate, hex)) return false;
  token = candidate;
  return true;
}

}  // namespace shell::bridge
