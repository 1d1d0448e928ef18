#include "plugins/store/store_location.h"

#include <algorithm>
#include <optional>

#include "paths/path_text.h"
#include "plugins/store/texts.h"

namespace shell::store {

namespace {

// NAME_MAX less the room the temporary beside the file takes (".", ".tmp").
constexpr std::size_t longest_name = 255 - 5;
// A path any program can open: PATH_MAX less its NUL.
constexpr std::size_t longest_path = 4096 - 1;
// Every save opens, and may create, each folder on the way; stores are named, not filed deep.
constexpr std::size_t deepest = 16;

std::string joined(const std::vector<std::string>& parts, std::string start) {
  for (const auto& part : parts) {
    if (!start.empty() && start.back() != '/') start += '/';
    start += part;
  }
  return start;
}

// The path's parts with "." and ".." folded away; nullopt when ".." climbs above its start.
std::optional<std::vector<std::string>> folded(std::string_view path) {
  std::vector<std::string> parts;
  for (auto part : core::path_components(path)) {
    if (part != "..") {
      parts.emplace_back(part);
    } else if (parts.empty()) {
      return std::nullopt;
    } else {
      parts.pop_back();
    }
  }
  return parts;
}

}  // namespace

std::string StoreLocation::relative() const {
  std::vector<std::string> parts = folders;
  parts.push_back(name);
  return joined(parts, "");
}

std::string StoreLocation::full() const { return data_directory + "/" + relative(); }

std::expected<StoreLocation, std::string> locate_store(std::string_view page_path, std::string_view data_directory) {
  if (page_path.empty() || page_path.find('\0') != std::string_view::npos)
    return std::unexpected(std::string(text::empty_path));
  if (page_path.size() > longest_path) return std::unexpected(std::string(text::path_too_long));
  auto outside = [&] { return std::unexpected(std::string(text::outside_data_directory) + std::string(page_path)); };

  auto base = folded(data_directory).value_or(std::vector<std::string>{});
  std::vector<std::string> parts;
  if (page_path.front() == '/') {
    auto absolute = folded(page_path);
    if (!absolute || absolute->size() <= base.size() ||
        !std::equal(base.begin(), base.end(), absolute->begin()))
      return outside();
    parts.assign(absolute->begin() + static_cast<std::ptrdiff_t>(base.size()), absolute->end());
  } else {
    auto below = folded(page_path);
    if (!below || below->empty()) return outside();
    parts = std::move(*below);
  }
  if (parts.back().size() > longest_name) return std::unexpected(std::string(text::name_too_long) + std::string(page_path));
  if (parts.size() - 1 > deepest) return std::unexpected(std::string(text::path_too_deep) + std::string(page_path));

  StoreLocation location;
  location.data_directory = joined(base, "/");
  location.name = std::move(parts.back());
  parts.pop_back();
  location.folders = std::move(parts);
  if (location.full().size() > longest_path) return std::unexpected(std::string(text::path_too_long));
  return location;
}

}  // namespace shell::store
