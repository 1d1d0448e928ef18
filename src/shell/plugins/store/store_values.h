#pragma once
// A store's values as the store keeps them: each value shared and never changed once stored, so
// a save on the disk thread can hold the values of its moment while the page goes on changing
// the store. And the size of the store's file, counted per entry without writing it out.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace shell::store {

// The largest store, counted as the bytes of its file. The page's stores hold settings and small
// state; a cap far above that keeps one store from taking the host's memory.
inline constexpr std::size_t largest_store = std::size_t{256} << 20;

// One value with what its entry adds to the file.
struct StoredValue {
  nlohmann::json json;
  std::size_t size;
};
using Entries = std::map<std::string, std::shared_ptr<const StoredValue>, std::less<>>;

// A JSON object's members as entries, moved out of it. Throws nlohmann::json::type_error for text
// that is not UTF-8.
[[nodiscard]] Entries entries_of(nlohmann::json object);

// What one entry adds to the file, pretty-printed with two spaces: the whole file is
// `empty_file_size` plus this for every entry. Throws nlohmann::json::type_error for text that is
// not UTF-8.
[[nodiscard]] std::size_t entry_size(std::string_view key, const nlohmann::json& value);
inline constexpr std::size_t empty_file_size = 2;  // "{}"
[[nodiscard]] std::size_t file_size(const Entries& entries);

// The file's text: a JSON object pretty-printed with two spaces, keys in byte order; `size` is
// what file_size says, so the text is allocated once.
[[nodiscard]] std::string file_text(const Entries& entries, std::size_t size);

}  // namespace shell::store
