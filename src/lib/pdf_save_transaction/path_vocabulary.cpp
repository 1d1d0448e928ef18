/*
 * Splits slash-separated paths into components and derives a parent path, a final name and a
 * resolved directory from them, alongside a UTF-8 validator. Empty and "." components are dropped,
 * so "a//./b/" and "a/b" read alike. parent_path and file_name both work from that component list,
 * and canonical_directory resolves the parent through the file system.
 */
#include "lib/pdf_save_transaction/path_vocabulary.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

namespace pdf_save_transaction {

// Example: "/x/./y//z" gives x, y, z; ".." is kept as an ordinary component.
std::vector<std::string_view> path_components(std::string_view path) {
  std::vector<std::string_view> components;
  while (!path.empty()) {
    const auto end = path.find('/');
    const auto component = path.substr(0, end);
    if (!component.empty() && component != ".") components.push_back(component);
    if (end == std::string_view::npos) break;
    path.remove_prefix(end + 1);
  }
  return components;
}

std::optional<std::string> parent_path(std::string_view path) {
  const auto components = path_components(path);
  // A path with no components, such as "", "/" or ".", has no parent.
  if (components.empty()) return std::nullopt;
  std::string parent = is_absolute(path) ? "/" : "";
  // Joins all but the last component, so "a/b" gives "a" and a single relative component gives "".
  for (std::size_t i = 0; i + 1 < components.size(); ++i) {
    if (i > 0) parent += '/';
    parent += components[i];
  }
  return parent;
}

std::optional<std::string_view> file_name(std::string_view path) {
  const auto components = path_components(path);
  // A final ".." names no file, so it yields no file name.
  if (components.empty() || components.back() == "..") return std::nullopt;
  return components.back();
}

std::optional<std::string> canonical_directory(std::string_view path) {
  auto parent = parent_path(path);
  // A NUL byte would silently cut the path short at the system call.
  if (!parent || parent->find('\0') != std::string::npos) return std::nullopt;
  // realpath allocates its result, which the unique_ptr frees; a missing or unreachable parent
  // fails here.
  const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(parent->c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  struct stat status {};
  // Also rejects a resolved parent that exists but is not a directory.
  if (stat(resolved.get(), &status) != 0 || !S_ISDIR(status.st_mode)) return std::nullopt;
  return std::string(resolved.get());
}

bool is_valid_utf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  const auto continuation = [&](const unsigned char* at) { return at < end && (*at & 0xC0) == 0x80; };
  while (p < end) {
    const unsigned char lead = *p;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;   // no overlong forms
      if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
      return false;
    }
    // Only the second byte's range varies by lead; later bytes need only be continuation bytes. ED
    // A0 80 fails because A0 is above 9F.
    if (p + 1 >= end || p[1] < low || p[1] > high) return false;
    for (std::size_t i = 2; i < length; ++i) {
      if (!continuation(p + i)) return false;
    }
    p += length;
  }
  return true;
}

}  // namespace pdf_save_transaction
