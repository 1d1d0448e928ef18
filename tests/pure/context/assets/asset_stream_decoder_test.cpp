// Chunked decoding of stored streams gives exactly what get gives, and fails as get fails.

#include <gtest/gtest.h>

#include <random>

#include "context/assets/asset_stream_decoder.h"
#include "table_fixture.h"

namespace {

using namespace assets_test;
using context::assets::AssetStreamDecoder;
using context::assets::DecodeError;

// Pulls chunks of at most chunk bytes until the decoder reports an error, returned as it is, or
// gives an empty chunk, which ends the stream.
std::expected<std::vector<std::uint8_t>, DecodeError> decode_all(std::span<const std::uint8_t> stream, std::size_t chunk) {
  AssetStreamDecoder decoder(stream);
  std::vector<std::uint8_t> out;
  while (true) {
    auto next = decoder.next(chunk);
    if (!next) return std::unexpected(next.error());
    if (next->empty()) return out;
    EXPECT_LE(next->size(), chunk);
    out.insert(out.end(), next->begin(), next->end());
  }
}

class StreamDecoding : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Seeded with 7, so the content is the same each run: most characters come from 'a' to 'c',
    // and at each index divisible by 7 they come from all 26 letters.
    std::mt19937 random(7);
    std::string big;
    for (int i = 0; i < 300000; ++i) big += static_cast<char>('a' + random() % (i % 7 == 0 ? 26 : 3));
    loaded_ = new LoadedTable(generate_blob({{"big.js", big}, {"empty.txt", ""}, {"small.txt", "hello"}}));
  }
  static void TearDownTestSuite() { delete loaded_; }
  static std::span<const std::uint8_t> stream(std::string_view key) { return loaded_->table.lookup(key)->stream; }
  static LoadedTable* loaded_;
};

LoadedTable* StreamDecoding::loaded_ = nullptr;

TEST_F(StreamDecoding, GivesTheBytesOfGetInChunksOfAtMostTheAskedSize) {
  for (const char* key : {"/big.js", "/empty.txt", "/small.txt"}) {
    // Chunk sizes run from 1 byte up to 1 << 24 (16,777,216), above the 300,000 decoded bytes.
    // Every run must equal table.get for the key, the empty stream included.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{4096}, std::size_t{65536}, std::size_t{1} << 24}) {
      const auto decoded = decode_all(stream(key), chunk);
      ASSERT_TRUE(decoded) << key;
      EXPECT_EQ(*decoded, loaded_->table.get(key)) << key << " in chunks of " << chunk;
    }
  }
}

TEST_F(StreamDecoding, ReportsDamagedStreamsAndKeepsReportingThem) {
  const auto big = stream("/big.js");
  std::vector<std::uint8_t> garbage(big.begin(), big.end());
  // XOR with 0x5a on every third byte scrambles the stream but keeps its length.
  for (std::size_t i = 0; i < garbage.size(); i += 3) garbage[i] ^= 0x5a;
  std::vector<std::uint8_t> trailing(big.begin(), big.end());
  trailing.push_back(0);
  // Half a stream or no bytes at all end early (truncated); one byte after a complete stream is
  // trailing; scrambled bytes are corrupt.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    DecodeError error;
  } cases[] = {
      {"cut short", {big.begin(), big.begin() + big.size() / 2}, DecodeError::truncated},
      {"nothing at all", {}, DecodeError::truncated},
      {"bytes after the end", trailing, DecodeError::trailing},
      {"scrambled", garbage, DecodeError::corrupt},
  };
  for (const auto& c : cases) {
    AssetStreamDecoder decoder(c.bytes);
    std::expected<std::span<const std::uint8_t>, DecodeError> next;
    // Pulls with next() and no size until the first error or an empty chunk. An empty chunk then
    // fails ASSERT_FALSE, since every case here must fail.
    do {
      next = decoder.next();
    } while (next && !next->empty());
    ASSERT_FALSE(next) << c.what;
    EXPECT_EQ(next.error(), c.error) << c.what;
    // Once failed, the decoder returns the same error on later calls instead of resuming.
    EXPECT_EQ(decoder.next().error(), c.error) << c.what;
  }
}

}  // namespace
