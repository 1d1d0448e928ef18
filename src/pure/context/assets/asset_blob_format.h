#pragma once
// The byte layout of a table blob, written by the generator and read in place by AssetTable.
// Every integer is little-endian; every offset counts from the start of the blob.
//
//   header       magic[8] hash_key:u64 entry_count pair_count script_hash_count
//                page_entry_count page_pair_count page_hash_count   (u32 each)
//   pairs        pair_count x (pa, pb)
//   entries      entry_count x (key_offset, key_length, stream_offset, stream_length), at their index
//   script hashes  script_hash_count x (text_offset, text_length)
//   page pairs   page_pair_count x (pa, pb)
//   page entries page_entry_count x (key_offset, key_length, first_hash, hash_count), at their index
//   page hashes  page_hash_count x (text_offset, text_length)
//   then the key texts, the hash texts and last the streams.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace context::assets::blob {

inline constexpr std::array<std::uint8_t, 8> magic{'P', 'M', 'A', 'S', 'S', 'E', 'T', '1'};
inline constexpr std::size_t header_size = 40;
inline constexpr std::size_t pair_size = 8;
inline constexpr std::size_t entry_size = 16;
inline constexpr std::size_t hash_record_size = 8;

inline std::uint32_t read_u32(std::span<const std::uint8_t> bytes, std::size_t offset) noexcept {
  const std::uint8_t* p = bytes.data() + offset;
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline std::uint64_t read_u64(std::span<const std::uint8_t> bytes, std::size_t offset) noexcept {
  return static_cast<std::uint64_t>(read_u32(bytes, offset)) |
         static_cast<std::uint64_t>(read_u32(bytes, offset + 4)) << 32;
}

}  // namespace context::assets::blob
