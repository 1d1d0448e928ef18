/*
 * Hashes an asset key with SipHash-1-3 and splits the 128-bit result into the three 32-bit words
 * that displaced_index combines.
 */
#include "context/assets/perfect_hash.h"

#include "context/assets/siphash.h"

namespace context::assets {

KeyHashes hash_asset_key(std::uint64_t hash_key, std::string_view key) noexcept {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(key.data());
  const SipHash128 h = siphash128<1, 3>(0, hash_key, {bytes, key.size()});
  // The upper half of the second output word goes unused.
  return {static_cast<std::uint32_t>(h.first >> 32), static_cast<std::uint32_t>(h.first),
          static_cast<std::uint32_t>(h.second)};
}

}  // namespace context::assets
