#pragma once
// OpenSSL's command line as a SipHash oracle independent of the product's own hash.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "context/assets/siphash.h"
#include "table_fixture.h"

namespace assets_test {

inline std::string hex(std::span<const std::uint8_t> bytes) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const std::uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

inline std::string hex_le(context::assets::SipHash128 h) {
  std::uint8_t bytes[16];
  for (int i = 0; i < 8; ++i) {
    bytes[i] = static_cast<std::uint8_t>(h.first >> (8 * i));
    bytes[8 + i] = static_cast<std::uint8_t>(h.second >> (8 * i));
  }
  return hex(bytes);
}

class OpenSslOracle {
 public:
  // The 16-byte MAC as OpenSSL prints it (upper-case hex), for the message in a file.
  std::string mac(const std::vector<std::uint8_t>& key, const std::vector<std::uint8_t>& message, bool one_three) {
    assets_test::write_file(message_path_, message);
    std::string command = "openssl mac -in " + message_path_.string() + " -macopt hexkey:" + hex(key) +
                          " -macopt size:16 " + (one_three ? "-macopt c-rounds:1 -macopt d-rounds:3 " : "") +
                          "SIPHASH 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[256];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    EXPECT_EQ(::pclose(pipe), 0) << out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }

 private:
  assets_test::TempDir dir_;
  std::filesystem::path message_path_ = dir_.path() / "message";
};

// hx and hy of an asset key as the lookup hashes it: under eight zero bytes, then the hash key
// little-endian; each output word read little-endian from the MAC.
inline context::assets::SipHash128 asset_key_mac(OpenSslOracle& oracle, std::uint64_t hash_key, std::string_view text) {
  std::vector<std::uint8_t> key(16, 0);
  for (int i = 0; i < 8; ++i) key[8 + i] = static_cast<std::uint8_t>(hash_key >> (8 * i));
  const std::string mac = oracle.mac(key, {text.begin(), text.end()}, true);
  EXPECT_EQ(mac.size(), 32u) << mac;
  const auto word = [&mac](int at) {
    std::uint64_t w = 0;
    for (int i = 7; i >= 0; --i) w = w << 8 | std::stoull(mac.substr(2 * (at + i), 2), nullptr, 16);
    return w;
  };
  return {word(0), word(8)};
}

}  // namespace assets_test
