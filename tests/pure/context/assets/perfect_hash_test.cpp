// The index computation: its remainder, the number of displacement pairs, and where the lookup and
// the generator put keys, against figures computed apart from the code.

#include <gtest/gtest.h>

#include <random>

#include "context/assets/asset_blob_format.h"
#include "context/assets/asset_table.h"
#include "context/assets/perfect_hash.h"
#include "siphash_oracle.h"
#include "table_fixture.h"

namespace {

using context::assets::AssetTable;
namespace blob = context::assets::blob;

using context::assets::FastModulo;

TEST(FastModulo, EqualsTheRemainderForEveryKindOfDivisor) {
  std::mt19937 random(105);
  for (const std::uint32_t d : {1u, 2u, 3u, 5u, 7u, 105u, 524u, 65536u, 0x7fffffffu, 0x80000000u, 0xfffffffeu, 0xffffffffu}) {
    const FastModulo modulo(d);
    for (const std::uint32_t a : {0u, 1u, d - 1, d, d + 1, 0x7fffffffu, 0x80000000u, 0xfffffffeu, 0xffffffffu}) {
      EXPECT_EQ(modulo(a), a % d) << a << " % " << d;
    }
    for (int i = 0; i < 10000; ++i) {
      const std::uint32_t a = random();
      ASSERT_EQ(modulo(a), a % d) << a << " % " << d;
    }
  }
}

TEST(DisplacementCount, IsOnePairForEveryFiveEntriesOrPartOfFive) {
  EXPECT_EQ(context::assets::displacement_count_for(0), 0u);
  EXPECT_EQ(context::assets::displacement_count_for(1), 1u);
  EXPECT_EQ(context::assets::displacement_count_for(5), 1u);
  EXPECT_EQ(context::assets::displacement_count_for(6), 2u);
  EXPECT_EQ(context::assets::displacement_count_for(524), 105u);
}

// Seven keys laid out by hand under the hash key below, with two displacement pairs. The indices
// were computed once by a few lines of Python implementing SipHash-1-3 (128-bit output, key halves
// 0 and the hash key), checked against OpenSSL, splitting hx into its upper half (pair choice) and
// lower half (ha) and taking hb from the lower half of hy:
// index = (pb + ha * pa + hb) mod 7 in wrapping 32-bit arithmetic. Under these pairs, swapping any
// two of the three halves moves at least one key.
constexpr std::uint64_t hand_hash_key = 0x0123456789abcdf2;
constexpr std::uint32_t hand_pairs[2][2] = {{6, 0}, {4, 5}};
struct HandEntry {
  std::string_view key;
  std::uint32_t index;
};
constexpr HandEntry hand_entries[] = {
    {"/index.html", 3},
    {"/assets/index-DztxuUU8.js", 2},
    {"/icons/tools/crop.png", 6},
    {"/robots.txt", 5},
    {"/assets/qpdf-C3Giu3T4.wasm", 1},
    {"/tesseract/lang/4.0.0/deu.traineddata.gz", 0},
    {"/r\xC3\xA9sum\xC3\xA9.txt", 4},
};

void put_u32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A blob in the generator's format with the entries at the hand-computed indices and empty streams.
std::vector<std::uint8_t> hand_laid_blob() {
  constexpr auto count = static_cast<std::uint32_t>(std::size(hand_entries));
  std::vector<std::uint8_t> bytes(blob::magic.begin(), blob::magic.end());
  put_u32(bytes, static_cast<std::uint32_t>(hand_hash_key));
  put_u32(bytes, static_cast<std::uint32_t>(hand_hash_key >> 32));
  for (const std::uint32_t field : {count, 2u, 0u, 0u, 0u, 0u}) put_u32(bytes, field);
  for (const auto& pair : hand_pairs) {
    put_u32(bytes, pair[0]);
    put_u32(bytes, pair[1]);
  }
  std::vector<const HandEntry*> by_index(count);
  for (const auto& entry : hand_entries) by_index.at(entry.index) = &entry;
  std::uint32_t text = blob::header_size + 2 * blob::pair_size + count * blob::entry_size;
  for (const HandEntry* entry : by_index) {
    const auto length = static_cast<std::uint32_t>(entry->key.size());
    for (const std::uint32_t field : {text, length, text + length, 0u}) put_u32(bytes, field);
    text += length;
  }
  for (const HandEntry* entry : by_index) bytes.insert(bytes.end(), entry->key.begin(), entry->key.end());
  return bytes;
}

TEST(PerfectHash, LookupFindsAHandLaidTableAtItsIndices) {
  const std::vector<std::uint8_t> bytes = hand_laid_blob();
  const auto table = AssetTable::from_blob(bytes);
  ASSERT_TRUE(table) << context::assets::describe(table.error());
  for (const auto& entry : hand_entries) EXPECT_EQ(table->find(entry.key), entry.index) << entry.key;
  EXPECT_FALSE(table->find("/INDEX.HTML"));
}

// The generator chooses its own hash key, so each key's index is recomputed here from that key and
// the written pairs, with the hash from OpenSSL and the halves split as the lookup defines them.
TEST(PerfectHash, GeneratorPlacesEveryKeyWhereTheIndexFormulaSays) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : hand_entries) files.emplace_back(entry.key.substr(1), entry.key);
  for (int i = 0; i < 9; ++i) files.emplace_back("assets/chunk-" + std::to_string(i) + ".js", "1");
  const assets_test::LoadedTable loaded(assets_test::generate_blob(files));
  const AssetTable& table = loaded.table;
  ASSERT_EQ(table.size(), files.size());
  ASSERT_EQ(table.displacement_count(), 4u);
  assets_test::OpenSslOracle oracle;
  const auto n = static_cast<std::uint32_t>(table.size());
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::string_view key = table.entry(i).key;
    const auto mac = assets_test::asset_key_mac(oracle, table.hash_key(), key);
    const std::size_t pair = blob::header_size + (static_cast<std::uint32_t>(mac.first >> 32) % 4) * blob::pair_size;
    const std::uint32_t pa = blob::read_u32(loaded.blob, pair), pb = blob::read_u32(loaded.blob, pair + 4);
    const auto ha = static_cast<std::uint32_t>(mac.first), hb = static_cast<std::uint32_t>(mac.second);
    EXPECT_EQ(static_cast<std::uint32_t>(pb + ha * pa + hb) % n, i) << key;
  }
}

}  // namespace
