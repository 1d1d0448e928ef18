#pragma once
// The search for a hash key and displacements that give every key an index of its own.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace asset_table_generator {

struct TableLayout {
  std::uint64_t hash_key = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> displacements;
  std::vector<std::size_t> slot_of;  // slot_of[i]: the table index of keys[i]
};

// Deterministic: the same keys in the same order always give the same layout.
std::expected<TableLayout, std::string> find_layout(const std::vector<std::string_view>& keys);

}  // namespace asset_table_generator
