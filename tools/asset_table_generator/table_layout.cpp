#include "table_layout.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "context/assets/perfect_hash.h"

namespace asset_table_generator {
namespace {

using context::assets::KeyHashes;

// Hash keys are tried in a fixed pseudo-random order (splitmix64 from a fixed start).
std::uint64_t next_hash_key(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

constexpr int hash_key_attempts = 64;

// Places every bucket under one hash key, the largest buckets first, each with the first pair
// (in order of pa, then pb) that sends all its keys to free and distinct indexes.
std::optional<TableLayout> try_hash_key(std::uint64_t hash_key, const std::vector<std::string_view>& keys) {
  const auto n = static_cast<std::uint32_t>(keys.size());
  const std::uint32_t pair_count = context::assets::displacement_count_for(n);
  std::vector<KeyHashes> hashes(n);
  std::vector<std::vector<std::size_t>> buckets(pair_count);
  for (std::size_t i = 0; i < n; ++i) {
    hashes[i] = context::assets::hash_asset_key(hash_key, keys[i]);
    buckets[hashes[i].g % pair_count].push_back(i);
  }
  std::vector<std::uint32_t> bucket_order(pair_count);
  std::iota(bucket_order.begin(), bucket_order.end(), 0u);
  std::ranges::stable_sort(bucket_order, std::greater{}, [&buckets](std::uint32_t b) { return buckets[b].size(); });

  TableLayout layout{hash_key, std::vector<std::pair<std::uint32_t, std::uint32_t>>(pair_count), std::vector<std::size_t>(n)};
  std::vector<bool> taken(n, false);
  // try_stamp[slot] == stamp marks a slot used by the bucket's current attempt, without clearing between attempts.
  std::vector<std::uint64_t> try_stamp(n, 0);
  std::uint64_t stamp = 0;
  std::vector<std::uint32_t> slots;
  for (const std::uint32_t b : bucket_order) {
    const auto& members = buckets[b];
    if (members.empty()) continue;
    bool placed = false;
    for (std::uint32_t pa = 0; pa < n && !placed; ++pa) {
      for (std::uint32_t pb = 0; pb < n && !placed; ++pb) {
        ++stamp;
        slots.clear();
        bool fits = true;
        for (const std::size_t k : members) {
          const std::uint32_t slot = context::assets::displaced_index(hashes[k], pa, pb, n);
          if (taken[slot] || try_stamp[slot] == stamp) {
            fits = false;
            break;
          }
          try_stamp[slot] = stamp;
          slots.push_back(slot);
        }
        if (!fits) continue;
        for (std::size_t m = 0; m < members.size(); ++m) {
          taken[slots[m]] = true;
          layout.slot_of[members[m]] = slots[m];
        }
        layout.displacements[b] = {pa, pb};
        placed = true;
      }
    }
    if (!placed) return std::nullopt;
  }
  return layout;
}

}  // namespace

std::expected<TableLayout, std::string> find_layout(const std::vector<std::string_view>& keys) {
  if (keys.empty()) return TableLayout{};
  std::uint64_t state = 0;
  for (int attempt = 0; attempt < hash_key_attempts; ++attempt) {
    if (auto layout = try_hash_key(next_hash_key(state), keys)) return std::move(*layout);
  }
  return std::unexpected(std::string("no hash key gives every key its own index"));
}

}  // namespace asset_table_generator
