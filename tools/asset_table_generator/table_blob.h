#pragma once
// Lays compressed assets out as one table blob in the format AssetTable reads in place.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "compressed_asset.h"
#include "table_layout.h"

namespace asset_table_generator {

// The per-page hash table is written empty, under the same hash key.
std::expected<std::vector<std::uint8_t>, std::string> build_table_blob(const std::vector<CompressedAsset>& assets,
                                                                      const TableLayout& layout);

}  // namespace asset_table_generator
