#pragma once
// The embedded web assets: brotli streams keyed by URL path, found through a perfect hash.
//
// A table is a view over one constant blob (see asset_blob_format.h) that the generator made at
// build time; it holds only addresses and lengths, so copying a table copies no asset bytes.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "context/assets/index_iterator.h"
#include "context/assets/perfect_hash.h"

namespace context::assets {

// One stored asset: its key ("/index.html") and its complete brotli stream.
struct AssetEntry {
  std::string_view key;
  std::span<const std::uint8_t> stream;
};

enum class ScriptHashKind : std::uint8_t { script };

// A content-security-policy source such as "'sha256-...='".
struct ScriptHash {
  ScriptHashKind kind = ScriptHashKind::script;
  std::string_view source;
};

// A list of hash records inside a blob, read in place. A view: copying it copies no text, and its
// iterators stay valid after the list object itself is gone.
class ScriptHashList {
  static ScriptHash at(const ScriptHashList& list, std::size_t index) noexcept { return list[index]; }

 public:
  using Iterator = IndexIterator<ScriptHashList, &ScriptHashList::at>;

  ScriptHashList() = default;
  ScriptHashList(std::span<const std::uint8_t> blob, std::size_t records_offset, std::size_t count)
      : blob_(blob), records_offset_(records_offset), count_(count) {}

  std::size_t size() const noexcept { return count_; }
  bool empty() const noexcept { return count_ == 0; }
  ScriptHash operator[](std::size_t index) const noexcept;
  Iterator begin() const noexcept { return {*this, 0}; }
  Iterator end() const noexcept { return {*this, count_}; }

 private:
  std::span<const std::uint8_t> blob_;
  std::size_t records_offset_ = 0;
  std::size_t count_ = 0;
};

// What a content-security policy of one page would list: every script's hash and the page's own.
struct PageScriptHashes {
  ScriptHashList scripts;
  ScriptHashList page;
};

enum class TableError : std::uint8_t {
  truncated,         // the blob is shorter than its header or a section it declares
  bad_magic,         // not a table blob, or one of another format version
  bad_range,         // a key, stream or hash text lies outside the blob
  bad_shape,         // displacements without entries, or entries without displacements
  misplaced_entry,   // an entry is not at the index its key hashes to
};

std::string_view describe(TableError error) noexcept;

class AssetTable {
  static AssetEntry entry_at(const AssetTable* table, std::size_t index) noexcept { return table->entry(index); }

 public:
  using Iterator = IndexIterator<const AssetTable*, &AssetTable::entry_at>;

  // An empty table: every lookup finds nothing.
  AssetTable() = default;

  // Checks the whole blob once (every range, every entry at its own index); the blob must outlive the table.
  static std::expected<AssetTable, TableError> from_blob(std::span<const std::uint8_t> blob);

  std::size_t size() const noexcept { return entry_count_; }
  std::size_t displacement_count() const noexcept { return pair_count_; }
  std::uint64_t hash_key() const noexcept { return hash_key_; }

  // Table index of the key, without allocating; the comparison is byte for byte.
  std::optional<std::size_t> find(std::string_view key) const noexcept;
  std::optional<AssetEntry> lookup(std::string_view key) const noexcept;
  AssetEntry entry(std::size_t index) const noexcept;

  // The asset's decompressed bytes; nothing when the key is missing or its stream does not decode.
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;

  // Every entry in table order, with its stored (compressed) stream.
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, entry_count_}; }

  PageScriptHashes script_hashes(std::string_view page_key) const noexcept;

 private:
  std::span<const std::uint8_t> blob_;
  std::uint64_t hash_key_ = 0;
  std::size_t entry_count_ = 0;
  std::size_t pair_count_ = 0;
  std::size_t pairs_offset_ = 0;
  std::size_t entries_offset_ = 0;
  FastModulo modulo_pairs_;
  FastModulo modulo_entries_;
  ScriptHashList scripts_;
  std::size_t page_entry_count_ = 0;
  std::size_t page_pair_count_ = 0;
  std::size_t page_pairs_offset_ = 0;
  std::size_t page_entries_offset_ = 0;
  std::size_t page_hashes_offset_ = 0;
  FastModulo modulo_page_pairs_;
  FastModulo modulo_page_entries_;
};

// The table generated from the front-end directory at build time (target context_embedded_assets).
const AssetTable& embedded_asset_table();

}  // namespace context::assets
