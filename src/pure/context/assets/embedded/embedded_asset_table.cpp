#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "context/assets/asset_table.h"

extern "C" {
extern const std::uint8_t parchmint_asset_table_begin[];
extern const std::uint8_t parchmint_asset_table_end[];
}

namespace context::assets {

const AssetTable& embedded_asset_table() {
  static const AssetTable table = [] {
    const std::span<const std::uint8_t> blob(parchmint_asset_table_begin, parchmint_asset_table_end);
    auto checked = AssetTable::from_blob(blob);
    if (!checked) {
      // The blob is part of the program; a bad one is a broken build, not bad input.
      std::fprintf(stderr, "the embedded asset table is damaged: %.*s\n", static_cast<int>(describe(checked.error()).size()),
                   describe(checked.error()).data());
      std::abort();
    }
    return *checked;
  }();
  return table;
}

}  // namespace context::assets
