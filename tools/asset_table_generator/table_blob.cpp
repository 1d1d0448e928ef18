/*
 * Writes the table blob in two passes over the assets. The first pass sums its full size in 64
 * bits and refuses anything over the 32-bit limit, because every offset and length is stored as a
 * u32. The second pass writes a fixed part holding the header, the displacement pairs, one entry
 * per asset placed at its slot and one record per script hash. It then appends the keys, the hash
 * texts and the streams, writing each appended item's offset into its record as it goes.
 */
#include "table_blob.h"

#include <limits>

#include "context/assets/asset_blob_format.h"

namespace asset_table_generator {
namespace {

namespace blob = context::assets::blob;

// Little-endian, low byte first: 0x01020304 is stored as 04 03 02 01; bits above 32 are dropped.
void put_u32(std::vector<std::uint8_t>& out, std::size_t at, std::uint64_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void put_u64(std::vector<std::uint8_t>& out, std::size_t at, std::uint64_t value) {
  put_u32(out, at, value & 0xffffffffu);
  put_u32(out, at + 4, value >> 32);
}

void append(std::vector<std::uint8_t>& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> build_table_blob(const std::vector<CompressedAsset>& assets,
                                                                      const TableLayout& layout) {
  std::size_t script_count = 0;
  // Summed in 64 bits so that an oversized tree is caught by the check below instead of wrapping
  // around.
  std::uint64_t total = blob::header_size + layout.displacements.size() * blob::pair_size +
                        assets.size() * blob::entry_size;
  for (const auto& asset : assets) {
    total += asset.key.size() + asset.stream.size();
    if (asset.script_hash) {
      ++script_count;
      total += blob::hash_record_size + asset.script_hash->size();
    }
  }
  // Every offset and length is stored as a u32, and all of them are at most total, so this one
  // check bounds them all.
  if (total > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(std::string("the front-end tree compresses to more than 4 GiB, too large for one table"));
  }

  // Only the fixed part is sized here; variable data is appended after it, and reserve(total)
  // keeps those appends from reallocating.
  std::vector<std::uint8_t> out(blob::header_size + layout.displacements.size() * blob::pair_size +
                                assets.size() * blob::entry_size + script_count * blob::hash_record_size);
  out.reserve(total);
  std::copy(blob::magic.begin(), blob::magic.end(), out.begin());
  put_u64(out, 8, layout.hash_key);
  put_u32(out, 16, assets.size());
  put_u32(out, 20, layout.displacements.size());
  put_u32(out, 24, script_count);
  // Bytes 28..39: the per-page table has no entries, pairs or hashes.

  const std::size_t pairs_at = blob::header_size;
  for (std::size_t p = 0; p < layout.displacements.size(); ++p) {
    put_u32(out, pairs_at + p * blob::pair_size, layout.displacements[p].first);
    put_u32(out, pairs_at + p * blob::pair_size + 4, layout.displacements[p].second);
  }
  const std::size_t entries_at = pairs_at + layout.displacements.size() * blob::pair_size;
  const std::size_t scripts_at = entries_at + assets.size() * blob::entry_size;

  // Keys and hash texts first, streams last: checking the table at start-up then touches only its head.
  for (std::size_t i = 0; i < assets.size(); ++i) {
    // The entry goes at the key's slot, not at i. Its fields are key offset (+0), key length (+4),
    // stream offset (+8) and stream length (+12); each offset is out.size() just before the
    // append, counted from the start of the blob.
    const std::size_t record = entries_at + layout.slot_of[i] * blob::entry_size;
    put_u32(out, record, out.size());
    put_u32(out, record + 4, assets[i].key.size());
    append(out, assets[i].key);
  }
  std::size_t script = 0;
  for (const auto& asset : assets) {
    if (!asset.script_hash) continue;
    // Hash records follow the order of assets, numbered only among the scripts.
    const std::size_t record = scripts_at + script++ * blob::hash_record_size;
    put_u32(out, record, out.size());
    put_u32(out, record + 4, asset.script_hash->size());
    append(out, *asset.script_hash);
  }
  for (std::size_t i = 0; i < assets.size(); ++i) {
    const std::size_t record = entries_at + layout.slot_of[i] * blob::entry_size;
    put_u32(out, record + 8, out.size());
    put_u32(out, record + 12, assets[i].stream.size());
    out.insert(out.end(), assets[i].stream.begin(), assets[i].stream.end());
  }
  return out;
}

}  // namespace asset_table_generator
