/*
 * Validates a build-time blob once and then answers lookups from it in place. from_blob reads the
 * header counts, lays the sections out back to back, and checks every text range, every page's
 * hash slice and every entry's position before building the FastModulo divisors. A lookup hashes
 * the key, picks a displacement pair, computes one candidate index and confirms it by comparing
 * the stored key. get inflates an entry's brotli stream into a vector.
 */
#include "context/assets/asset_table.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <brotli/decode.h>

#include "context/assets/asset_blob_format.h"
#include "context/assets/perfect_hash.h"

namespace context::assets {
namespace {

using blob::read_u32;

bool within(std::span<const std::uint8_t> bytes, std::uint64_t offset, std::uint64_t length) noexcept {
  // Compares the length with what remains after the offset instead of adding the two, so offset +
  // length cannot wrap; a zero length at the very end passes.
  return offset <= bytes.size() && length <= bytes.size() - offset;
}

std::string_view text_at(std::span<const std::uint8_t> bytes, std::size_t record) noexcept {
  // A text record is two u32 fields, offset then length, both counted from the blob's start.
  return {reinterpret_cast<const char*>(bytes.data()) + read_u32(bytes, record), read_u32(bytes, record + 4)};
}

// Index of key in a perfect-hash table whose pairs and fixed-size entries start at the given offsets.
std::optional<std::size_t> find_in(std::span<const std::uint8_t> bytes, std::uint64_t hash_key, std::size_t pair_count,
                                   FastModulo modulo_pairs, std::size_t pairs_offset, FastModulo modulo_entries,
                                   std::size_t entries_offset, std::string_view key) noexcept {
  // Also keeps the default FastModulo, whose divisor is zero, from being called on an empty table.
  if (pair_count == 0) return std::nullopt;
  const KeyHashes h = hash_asset_key(hash_key, key);
  const std::size_t pair = pairs_offset + modulo_pairs(h.g) * blob::pair_size;
  const std::uint32_t pa = read_u32(bytes, pair);
  const std::uint32_t pb = read_u32(bytes, pair + 4);
  const std::uint32_t index = modulo_entries(static_cast<std::uint32_t>(pb + h.a * pa + h.b));
  const std::string_view stored = text_at(bytes, entries_offset + index * blob::entry_size);
  // A perfect hash sends any key, present or not, to some index, so only this comparison tells a
  // miss from a hit.
  if (stored.size() != key.size() || std::memcmp(stored.data(), key.data(), key.size()) != 0) return std::nullopt;
  return index;
}

// Every text record in [records, records + count * stride) must lie inside the blob.
bool texts_within(std::span<const std::uint8_t> bytes, std::size_t records, std::size_t count,
                  std::size_t stride) noexcept {
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t r = records + i * stride;
    if (!within(bytes, read_u32(bytes, r), read_u32(bytes, r + 4))) return false;
  }
  return true;
}

// Checked with the generator's own index computation, so the lookup's faster one is checked too.
bool entries_placed(std::span<const std::uint8_t> bytes, std::uint64_t hash_key, std::size_t pair_count,
                    std::size_t pairs_offset, std::size_t entry_count, std::size_t entries_offset) noexcept {
  for (std::size_t i = 0; i < entry_count; ++i) {
    const std::string_view key = text_at(bytes, entries_offset + i * blob::entry_size);
    const KeyHashes h = hash_asset_key(hash_key, key);
    // The body runs only when entry_count > 0, and from_blob has by then rejected entries without
    // pairs, so this modulus never divides by zero.
    const std::size_t pair = pairs_offset + (h.g % pair_count) * blob::pair_size;
    if (displaced_index(h, read_u32(bytes, pair), read_u32(bytes, pair + 4), static_cast<std::uint32_t>(entry_count)) !=
        i) {
      return false;
    }
  }
  return true;
}

constexpr std::size_t decode_buffer_size = 4096;

}  // namespace

std::string_view describe(TableError error) noexcept {
  switch (error) {
    case TableError::truncated: return "the asset table ends before its last section";
    case TableError::bad_magic: return "the data is not an asset table of this format";
    case TableError::bad_range: return "an asset table record points outside the table";
    case TableError::bad_shape: return "the asset table's displacements do not match its entries";
    case TableError::misplaced_entry: return "an asset table entry is not at the index of its key";
  }
  // Reached only for a value outside the enumerators.
  return "the asset table is invalid";
}

ScriptHash ScriptHashList::operator[](std::size_t index) const noexcept {
  return {ScriptHashKind::script, text_at(blob_, records_offset_ + index * blob::hash_record_size)};
}

std::expected<AssetTable, TableError> AssetTable::from_blob(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < blob::header_size) return std::unexpected(TableError::truncated);
  if (!std::equal(blob::magic.begin(), blob::magic.end(), bytes.begin())) return std::unexpected(TableError::bad_magic);

  AssetTable t;
  t.blob_ = bytes;
  // The hash key sits at offset 8, then six u32 counts at 16 through 36 in the order read here.
  t.hash_key_ = blob::read_u64(bytes, 8);
  t.entry_count_ = read_u32(bytes, 16);
  t.pair_count_ = read_u32(bytes, 20);
  const std::size_t script_count = read_u32(bytes, 24);
  t.page_entry_count_ = read_u32(bytes, 28);
  t.page_pair_count_ = read_u32(bytes, 32);
  const std::size_t page_hash_count = read_u32(bytes, 36);
  // Pairs and entries must be both zero or both nonzero, so find_in's guard on pair_count also
  // covers the entry divisor.
  if ((t.pair_count_ == 0) != (t.entry_count_ == 0) || (t.page_pair_count_ == 0) != (t.page_entry_count_ == 0)) {
    return std::unexpected(TableError::bad_shape);
  }

  // Counts are at most 2^32 and records at most 16 bytes, so none of these sums can overflow.
  std::size_t at = blob::header_size;
  t.pairs_offset_ = at;
  at += t.pair_count_ * blob::pair_size;
  t.entries_offset_ = at;
  at += t.entry_count_ * blob::entry_size;
  const std::size_t scripts_offset = at;
  at += script_count * blob::hash_record_size;
  t.page_pairs_offset_ = at;
  at += t.page_pair_count_ * blob::pair_size;
  t.page_entries_offset_ = at;
  at += t.page_entry_count_ * blob::entry_size;
  t.page_hashes_offset_ = at;
  at += page_hash_count * blob::hash_record_size;
  // Sections follow the header in this order with no gaps; a blob longer than their total is
  // accepted.
  if (at > bytes.size()) return std::unexpected(TableError::truncated);

  // Entry records are checked twice: at offset 0 for the key text and at offset 8 for the
  // compressed stream, as both use the offset-then-length layout.
  if (!texts_within(bytes, t.entries_offset_, t.entry_count_, blob::entry_size) ||
      !texts_within(bytes, t.entries_offset_ + 8, t.entry_count_, blob::entry_size) ||
      !texts_within(bytes, scripts_offset, script_count, blob::hash_record_size) ||
      !texts_within(bytes, t.page_entries_offset_, t.page_entry_count_, blob::entry_size) ||
      !texts_within(bytes, t.page_hashes_offset_, page_hash_count, blob::hash_record_size)) {
    return std::unexpected(TableError::bad_range);
  }
  for (std::size_t i = 0; i < t.page_entry_count_; ++i) {
    const std::size_t r = t.page_entries_offset_ + i * blob::entry_size;
    // In a page entry the second field pair is a start index and count into the page hash records;
    // summed in 64 bits so it cannot wrap. For example, start 3 with count 2 needs page_hash_count
    // of at least 5.
    if (std::uint64_t{read_u32(bytes, r + 8)} + read_u32(bytes, r + 12) > page_hash_count) {
      return std::unexpected(TableError::bad_range);
    }
  }
  if (!entries_placed(bytes, t.hash_key_, t.pair_count_, t.pairs_offset_, t.entry_count_, t.entries_offset_) ||
      !entries_placed(bytes, t.hash_key_, t.page_pair_count_, t.page_pairs_offset_, t.page_entry_count_,
                      t.page_entries_offset_)) {
    return std::unexpected(TableError::misplaced_entry);
  }
  t.scripts_ = ScriptHashList(bytes, scripts_offset, script_count);
  // FastModulo's constructor divides by its argument, so it is built only for nonzero counts; an
  // empty table keeps the defaults, which find_in never calls.
  if (t.pair_count_ != 0) {
    t.modulo_pairs_ = FastModulo(static_cast<std::uint32_t>(t.pair_count_));
    t.modulo_entries_ = FastModulo(static_cast<std::uint32_t>(t.entry_count_));
  }
  if (t.page_pair_count_ != 0) {
    t.modulo_page_pairs_ = FastModulo(static_cast<std::uint32_t>(t.page_pair_count_));
    t.modulo_page_entries_ = FastModulo(static_cast<std::uint32_t>(t.page_entry_count_));
  }
  return t;
}

std::optional<std::size_t> AssetTable::find(std::string_view key) const noexcept {
  return find_in(blob_, hash_key_, pair_count_, modulo_pairs_, pairs_offset_, modulo_entries_, entries_offset_, key);
}

AssetEntry AssetTable::entry(std::size_t index) const noexcept {
  const std::size_t r = entries_offset_ + index * blob::entry_size;
  // The stream's offset and length sit at bytes 8 and 12 of the record; from_blob checked that
  // range, so subspan stays inside the blob for any index below size().
  return {text_at(blob_, r), blob_.subspan(read_u32(blob_, r + 8), read_u32(blob_, r + 12))};
}

std::optional<AssetEntry> AssetTable::lookup(std::string_view key) const noexcept {
  const auto index = find(key);
  if (!index) return std::nullopt;
  return entry(*index);
}

std::optional<std::vector<std::uint8_t>> AssetTable::get(std::string_view key) const {
  const auto found = lookup(key);
  if (!found) return std::nullopt;

  const std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> owner(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  BrotliDecoderState* decoder = owner.get();
  // A failed allocation is reported the same way as a missing key.
  if (decoder == nullptr) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(found->stream.size());
  const std::uint8_t* in = found->stream.data();
  std::size_t in_left = found->stream.size();
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT;
  while (true) {
    // Input goes in 4,096 bytes at a time; output is taken 4,096 bytes at a time straight from the
    // decoder's window into the result, which saves copying it through a buffer of our own.
    std::size_t in_now = std::min(in_left, decode_buffer_size);
    const std::uint8_t* in_next = in;
    // Zero output room with null output pointers makes the decoder keep its output in its own
    // window, from which the inner loop takes it.
    std::size_t no_room = 0;
    result = BrotliDecoderDecompressStream(decoder, &in_now, &in_next, &no_room, nullptr, nullptr);
    in_left -= static_cast<std::size_t>(in_next - in);
    in = in_next;
    while (BrotliDecoderHasMoreOutput(decoder)) {
      std::size_t size = decode_buffer_size;
      const std::uint8_t* chunk = BrotliDecoderTakeOutput(decoder, &size);
      // Growing fourfold rather than twofold halves the copying of a large asset as it grows; the
      // capacity that stays unused is never touched, so it costs address space, not memory.
      if (out.capacity() - out.size() < size) out.reserve(std::max(out.capacity() * 4, out.size() + size));
      out.insert(out.end(), chunk, chunk + size);
    }
    if (result == BROTLI_DECODER_RESULT_SUCCESS || result == BROTLI_DECODER_RESULT_ERROR) break;
    // NEEDS_MORE_OUTPUT, or NEEDS_MORE_INPUT with input left, goes round again; input running out
    // before the stream ends falls to the failure below.
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT && in_left == 0) break;
  }
  // Bytes after the end of the stream mean it is not the stream the generator wrote.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || in_left != 0) return std::nullopt;
  return out;
}

PageScriptHashes AssetTable::script_hashes(std::string_view page_key) const noexcept {
  PageScriptHashes hashes{scripts_, {}};
  const auto index = find_in(blob_, hash_key_, page_pair_count_, modulo_page_pairs_, page_pairs_offset_,
                             modulo_page_entries_, page_entries_offset_, page_key);
  if (index) {
    const std::size_t r = page_entries_offset_ + *index * blob::entry_size;
    // Turns the page entry's start record into a byte offset within the page hash records; a key
    // with no page entry leaves the page list empty.
    hashes.page = ScriptHashList(blob_, page_hashes_offset_ + read_u32(blob_, r + 8) * blob::hash_record_size,
                                 read_u32(blob_, r + 12));
  }
  return hashes;
}

}  // namespace context::assets
