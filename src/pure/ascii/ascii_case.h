#pragma once
// Case folding for names whose grammar is ASCII (directory keys, link schemes, file extensions);
// other bytes pass unchanged, so UTF-8 text is never split.

#include <string>
#include <string_view>

namespace shell::ascii {

constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string lower(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = lower(c);
  return folded;
}

}  // namespace shell::ascii
