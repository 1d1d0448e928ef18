// SipHash-1-3 and -2-4 with 128-bit output against OpenSSL's command line as an independent oracle.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <random>
#include <string>

#include "context/assets/perfect_hash.h"
#include "context/assets/siphash.h"
#include "siphash_oracle.h"
#include "table_fixture.h"

namespace {

using context::assets::SipHash128;
using context::assets::siphash128;
using assets_test::hex_le;
using assets_test::OpenSslOracle;

// Reads eight bytes from `at` as a little-endian word: the loop starts at the highest byte and
// shifts each lower one in beneath it, so bytes 01 02 … 08 give 0x0807060504030201.
std::uint64_t word_le(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint64_t w = 0;
  for (int i = 7; i >= 0; --i) w = w << 8 | bytes[at + i];
  return w;
}

// Runs the product's hash with the 16-byte key split into two little-endian words, bytes 0..7 and
// 8..15; one_three selects 1 compression and 3 finalization rounds, otherwise 2 and 4.
SipHash128 ours(const std::vector<std::uint8_t>& key, const std::vector<std::uint8_t>& message, bool one_three) {
  return one_three ? siphash128<1, 3>(word_le(key, 0), word_le(key, 8), message)
                   : siphash128<2, 4>(word_le(key, 0), word_le(key, 8), message);
}

// Key bytes 00 through 0F and an empty message under 2-4, against a fixed digest written as hex_le
// prints it, the first word's low byte first.
TEST(SipHash, MatchesTheReferenceVectorOfTheEmptyMessage) {
  std::vector<std::uint8_t> key(16);
  for (int i = 0; i < 16; ++i) key[i] = static_cast<std::uint8_t>(i);
  EXPECT_EQ(hex_le(ours(key, {}, false)), "A3817F04BA25A8E66DF67214C7550293");
}

// One seeded generator supplies every message and random key, so a failure repeats exactly from
// run to run.
TEST(SipHash, MatchesOpenSslForMessagesOfEveryLengthUpTo64) {
  OpenSslOracle oracle;
  std::mt19937_64 random(1303);
  std::vector<std::uint8_t> counting(16);
  for (int i = 0; i < 16; ++i) counting[i] = static_cast<std::uint8_t>(i);
  // Three messages of each length: under the counting key and under two random keys.
  for (std::size_t length = 0; length <= 64; ++length) {
    // Round 0 keeps the counting key; rounds 1 and 2 draw fresh key bytes after the message bytes,
    // from the same generator.
    for (int round = 0; round < 3; ++round) {
      std::vector<std::uint8_t> message(length);
      for (auto& b : message) b = static_cast<std::uint8_t>(random());
      std::vector<std::uint8_t> key = counting;
      if (round > 0) {
        for (auto& b : key) b = static_cast<std::uint8_t>(random());
      }
      for (const bool one_three : {true, false}) {
        EXPECT_EQ(hex_le(ours(key, message, one_three)), oracle.mac(key, message, one_three))
            << "length " << length << " round " << round << (one_three ? " 1-3" : " 2-4");
      }
    }
  }
}

// The lookup hashes asset keys under (0, hash key): eight zero bytes, then the hash key little-endian.
TEST(SipHash, SplitsAssetKeyHashesAsTheLookupNeeds) {
  OpenSslOracle oracle;
  std::mt19937_64 random(524);
  // The texts include multi-byte UTF-8 and the empty string, and each text is hashed under its own
  // random hash key.
  for (const char* text : {"/index.html", "/assets/index-DztxuUU8.js", "/icons/tools/crop.png", "/r\xC3\xA9sum\xC3\xA9.pdf",
                           "/\xE6\x96\x87\xE6\xA1\xA3/\xF0\x9F\x93\x84.svg", "/tesseract/lang/4.0.0_best_int/eng.traineddata.gz",
                           "/.vite/manifest.json", ""}) {
    const std::uint64_t hash_key = random();
    const auto h = context::assets::hash_asset_key(hash_key, text);
    const SipHash128 mac = assets_test::asset_key_mac(oracle, hash_key, text);
    // g is the upper 32 bits of the first output word, a its lower 32 bits, and b the lower 32
    // bits of the second word.
    EXPECT_EQ(h.g, static_cast<std::uint32_t>(mac.first >> 32)) << text;
    EXPECT_EQ(h.a, static_cast<std::uint32_t>(mac.first)) << text;
    EXPECT_EQ(h.b, static_cast<std::uint32_t>(mac.second)) << text;
  }
}

}  // namespace
