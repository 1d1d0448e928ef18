/*
 * Returns one process-wide asset table, constructed on the first call and shared by every caller.
 */
#include "context/assets/asset_table.h"

namespace context::assets {

const AssetTable& embedded_asset_table() {
  static const AssetTable table;
  return table;
}

}  // namespace context::assets
