// The table as the generator makes it from a front-end tree shaped like the web application's build.

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "context/assets/asset_blob_format.h"
#include "context/assets/asset_table.h"
#include "table_fixture.h"

namespace {

using namespace assets_test;
using context::assets::AssetTable;
using context::assets::TableError;

// Appends "-", eight characters drawn from the 64-character alphabet, then the extension; e.g.
// "index" and ".css" give "index-" plus eight characters plus ".css".
std::string hashed_name(std::mt19937& random, std::string_view base, std::string_view extension) {
  static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
  std::string name = std::string(base) + "-";
  for (int i = 0; i < 8; ++i) name += alphabet[random() % alphabet.size()];
  return name + std::string(extension);
}

// Starts with the magic bytes, then adds 20 to 3019 more. Each added byte is random one time in
// four; otherwise it is the next character of text, cycling.
std::vector<std::uint8_t> contents(std::mt19937& random, std::initializer_list<std::uint8_t> magic, std::string_view text) {
  std::vector<std::uint8_t> bytes(magic);
  const std::size_t length = 20 + random() % 3000;
  for (std::size_t i = 0; i < length; ++i) {
    bytes.push_back(random() % 4 == 0 ? static_cast<std::uint8_t>(random()) : static_cast<std::uint8_t>(text[i % text.size()]));
  }
  return bytes;
}

// SHA-256 gives 32 bytes, whose base64 is 44 characters (ceil(32 / 3) * 4) plus the NUL
// EVP_EncodeBlock writes, which fits text[64]. With quotes and the "sha256-" prefix the result is
// 1 + 7 + 44 + 1 = 53 characters, the length checked below.
std::string script_hash(const std::vector<std::uint8_t>& bytes) {
  unsigned char digest[32];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr);
  unsigned char text[64];
  const int length = EVP_EncodeBlock(text, digest, static_cast<int>(size));
  return "'sha256-" + std::string(reinterpret_cast<char*>(text), static_cast<std::size_t>(length)) + "'";
}

// 524 files in the places and kinds of the web application's build output.
std::map<std::string, std::vector<std::uint8_t>> application_tree() {
  // Seeded, so every run builds the same 524 files: 463 modules, the worker, the stylesheet, 4
  // fonts, the wasm module, 25 PNG and 6 SVG icons, 6 tesseract cores, 8 language files, the .vite
  // manifest, index.html, 4 more PNGs and 3 small text files.
  std::mt19937 random(524);
  std::map<std::string, std::vector<std::uint8_t>> files;
  auto add = [&files](std::string key, std::vector<std::uint8_t> bytes) {
    // A duplicate key, such as two colliding hashed names, fails the test; the ASSERT returns only
    // from the lambda.
    ASSERT_TRUE(files.emplace(std::move(key), std::move(bytes)).second);
  };
  const std::string js = "export function crop(page){return page.view.map(v=>v*2)}\n";
  for (int i = 0; i < 463; ++i) add("/assets/" + hashed_name(random, "module" + std::to_string(i), ".js"), contents(random, {}, js));
  add("/assets/" + hashed_name(random, "pdf.worker.min", ".mjs"), contents(random, {}, js));
  add("/assets/" + hashed_name(random, "index", ".css"), contents(random, {}, "body{margin:0}\n"));
  for (const char* font : {"LiberationSans-Regular", "LiberationSans-Bold", "LiberationSans-Italic", "LiberationSans-BoldItalic"}) {
    add("/assets/" + hashed_name(random, font, ".ttf"), contents(random, {0, 1, 0, 0, 0, 0x10}, "glyf"));
  }
  add("/assets/qpdf-C3Giu3T4.wasm", contents(random, {0, 'a', 's', 'm', 1, 0, 0, 0}, "\x01\x02"));
  for (int i = 0; i < 25; ++i) {
    add("/icons/tools/tool" + std::to_string(i) + ".png", contents(random, {0x89, 'P', 'N', 'G', 13, 10, 26, 10}, "IDAT"));
  }
  for (int i = 0; i < 6; ++i) add("/icons/tools/tool" + std::to_string(i) + ".svg", contents(random, {}, "<svg></svg>"));
  for (const char* core : {"tesseract-core.wasm.js", "tesseract-core-simd.wasm.js", "tesseract-core-relaxedsimd.wasm.js",
                           "tesseract-core-lstm.wasm.js", "tesseract-core-simd-lstm.wasm.js",
                           "tesseract-core-relaxedsimd-lstm.wasm.js"}) {
    add(std::string("/tesseract/core/7.0.0/") + core, contents(random, {}, "var Module=typeof Module!='undefined';"));
  }
  for (const char* lang : {"deu", "fra", "ita", "nld", "osd", "pol", "spa"}) {
    add(std::string("/tesseract/lang/4.0.0/") + lang + ".traineddata.gz", contents(random, {0x1f, 0x8b, 8, 0}, "z"));
  }
  add("/tesseract/lang/4.0.0_best_int/eng.traineddata.gz", contents(random, {0x1f, 0x8b, 8, 0}, "z"));
  add("/.vite/manifest.json", contents(random, {'{'}, "\"file\":\"assets/x.js\","));
  add("/index.html", bytes_of("<!DOCTYPE html><html><body>start</body></html>\n"));
  for (const char* png : {"/favicon-16x16.png", "/favicon-32x32.png", "/apple-touch-icon.png", "/logo-header.png"}) {
    add(png, contents(random, {0x89, 'P', 'N', 'G', 13, 10, 26, 10}, "IDAT"));
  }
  add("/robots.txt", bytes_of("User-agent: *\nDisallow:\n"));
  add("/tools.json", bytes_of("{\"tools\":[\"crop\",\"ocr\"]}"));
  add("/locales.json", bytes_of("{\"en\":\"English\"}"));
  return files;
}

class ApplicationTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    files_ = new std::map<std::string, std::vector<std::uint8_t>>(application_tree());
    TempDir dir;
    // key.substr(1) drops the leading "/" to place each file under dist. The table is then loaded
    // from the bytes read back from the generator's output.
    for (const auto& [key, bytes] : *files_) write_file(dir.path() / "dist" / key.substr(1), bytes);
    const GeneratorRun run = run_generator(dir.path() / "dist", dir.path() / "table.bin");
    ASSERT_EQ(run.status, 0) << run.output;
    loaded_ = new LoadedTable(read_file(dir.path() / "table.bin"));
  }
  static void TearDownTestSuite() {
    delete loaded_;
    delete files_;
  }
  static const AssetTable& table() { return loaded_->table; }

  static std::map<std::string, std::vector<std::uint8_t>>* files_;
  static LoadedTable* loaded_;
};

std::map<std::string, std::vector<std::uint8_t>>* ApplicationTable::files_ = nullptr;
LoadedTable* ApplicationTable::loaded_ = nullptr;

TEST_F(ApplicationTable, HoldsEveryFileAtItsOwnIndexWithItsExactBytes) {
  ASSERT_EQ(files_->size(), 524u);
  EXPECT_EQ(table().size(), 524u);
  // The displacement count is pinned for this seeded tree, so any change in how the generator lays
  // out these keys shows here.
  EXPECT_EQ(table().displacement_count(), 105u);
  std::set<std::size_t> indexes;
  for (const auto& [key, bytes] : *files_) {
    const auto index = table().find(key);
    ASSERT_TRUE(index) << key;
    EXPECT_EQ(table().entry(*index).key, key);
    // Collecting the indexes in a set proves that all 524 keys sit at distinct slots.
    indexes.insert(*index);
    EXPECT_EQ(table().get(key), bytes) << key;
  }
  EXPECT_EQ(indexes.size(), 524u);
}

TEST_F(ApplicationTable, IteratesEveryEntryInTableOrderWithItsStoredStream) {
  std::size_t index = 0;
  for (const auto entry : table()) {
    // Iteration must visit entries in index order, 0 through 523.
    EXPECT_EQ(table().find(entry.key), index++);
    EXPECT_TRUE(files_->contains(std::string(entry.key)));
    EXPECT_FALSE(entry.stream.empty());
  }
  EXPECT_EQ(index, 524u);
}

TEST_F(ApplicationTable, FindsOnlyExactKeys) {
  EXPECT_TRUE(table().get("/index.html"));
  // find compares keys exactly. It adds no leading "/" and does no case folding, trailing-slash
  // removal or fallback; those happen only in request resolution.
  for (const char* missing : {"index.html", "/INDEX.html", "/Index.html", "/index.html/", "/index.htm", "", "/",
                              "/assets/qpdf-c3giu3t4.wasm"}) {
    EXPECT_FALSE(table().find(missing)) << missing;
    EXPECT_FALSE(table().get(missing)) << missing;
  }
  // A key with a NUL after "/index.html" is not found, so lookups compare the full length rather
  // than stopping at the first NUL.
  EXPECT_FALSE(table().find(std::string_view("/index.html\0", 12)));
}

TEST_F(ApplicationTable, ListsTheHashOfEveryScriptAndNothingElse) {
  std::multiset<std::string> expected;
  for (const auto& [key, bytes] : *files_) {
    // The 463 modules, the .mjs worker and the 6 tesseract .wasm.js files make 470 scripts. A
    // multiset keeps any repeated hash counted.
    if (key.ends_with(".js") || key.ends_with(".mjs")) expected.insert(script_hash(bytes));
  }
  ASSERT_EQ(expected.size(), 470u);
  // Every script in the table is listed as a 53-character source of script kind; the page part is
  // empty for this index.html.
  const auto hashes = table().script_hashes("/index.html");
  std::multiset<std::string> listed;
  for (const auto hash : hashes.scripts) {
    EXPECT_EQ(hash.source.size(), 53u) << hash.source;
    EXPECT_EQ(hash.kind, context::assets::ScriptHashKind::script);
    listed.emplace(hash.source);
  }
  EXPECT_EQ(listed, expected);
  EXPECT_TRUE(hashes.page.empty());
}

TEST_F(ApplicationTable, AnswersNothingForAStreamThatDoesNotDecode) {
  std::vector<std::uint8_t> damaged = loaded_->blob;
  const auto index = *table().find("/robots.txt");
  // The entry's stream points into loaded_->blob, so the pointer difference is its offset in the
  // copy.
  const std::size_t at = static_cast<std::size_t>(table().entry(index).stream.data() - loaded_->blob.data());
  for (std::size_t i = 0; i < table().entry(index).stream.size(); ++i) damaged[at + i] ^= 0xa5;
  LoadedTable copy(std::move(damaged));
  // Only the damaged entry fails; the other entries of the same blob still decode to their exact
  // bytes.
  EXPECT_FALSE(copy.table.get("/robots.txt"));
  EXPECT_EQ(copy.table.get("/index.html"), files_->at("/index.html"));
}

TEST(ScriptHashForm, IsTheBase64OfTheSha256InQuotes) {
  const auto blob = generate_blob({{"a.js", "abc"}, {"b.txt", "abc"}});
  LoadedTable loaded(blob);
  // Only a.js is listed, although b.txt holds the same bytes.
  const auto hashes = loaded.table.script_hashes("/a.js");
  ASSERT_EQ(hashes.scripts.size(), 1u);
  EXPECT_EQ(hashes.scripts[0].source, "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
}

TEST(EmptyTable, FindsNothing) {
  // An empty blob still loads, and so does a default-constructed table; both find nothing.
  const auto blob = generate_blob({});
  LoadedTable loaded(blob);
  EXPECT_EQ(loaded.table.size(), 0u);
  EXPECT_EQ(loaded.table.displacement_count(), 0u);
  EXPECT_FALSE(loaded.table.get("/index.html"));
  EXPECT_EQ(loaded.table.begin(), loaded.table.end());
  EXPECT_FALSE(AssetTable().get("/index.html"));
}

// Writes value lowest byte first over the four bytes at offset at.
void put_u32(std::vector<std::uint8_t>& blob, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) blob[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(DamagedBlob, IsRefusedWithTheReason) {
  const auto good = generate_blob({{"index.html", "<p>x</p>"}, {"a.js", "1"}, {"b/c.css", "p{}"}, {"d", ""},
                                   {"e", "e"}, {"f", "f"}, {"g", "g"}});
  ASSERT_TRUE(AssetTable::from_blob(good));
  const LoadedTable loaded(good);
  // Offset just past the header and two pairs, where the cases below treat records as starting. A
  // key offset sits at +0 and a stream field at +12, and each record is 16 bytes, as the swap of
  // the first two shows.
  const std::size_t entries = context::assets::blob::header_size + 2 * context::assets::blob::pair_size;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> blob;
    TableError error;
  };
  std::vector<Case> cases;
  // 39 bytes, which the case names as shorter than the header.
  cases.push_back({"shorter than the header", {good.begin(), good.begin() + 39}, TableError::truncated});
  cases.push_back({"cut inside the records", {good.begin(), good.begin() + entries + 20}, TableError::truncated});
  cases.push_back({"other magic", good, TableError::bad_magic});
  // Changing byte 7 alters the magic.
  cases.back().blob[7] = '2';
  cases.push_back({"stream past the end", good, TableError::bad_range});
  // good.size() written into the field at +12 places the stream at or beyond the end of the blob.
  put_u32(cases.back().blob, entries + 12, static_cast<std::uint32_t>(good.size()));
  cases.push_back({"key offset past the end", good, TableError::bad_range});
  put_u32(cases.back().blob, entries, 0xfffffff0u);
  cases.push_back({"pairs without entries", good, TableError::bad_shape});
  // Zero written at offset 16 leaves pairs with no entries for them.
  put_u32(cases.back().blob, 16, 0);
  cases.push_back({"two entries swapped", good, TableError::misplaced_entry});
  // Swapping the first two 16-byte records keeps every range valid but puts each entry at the
  // other's index.
  std::swap_ranges(cases.back().blob.begin() + entries, cases.back().blob.begin() + entries + 16,
                   cases.back().blob.begin() + entries + 16);
  cases.push_back({"a record count larger than the blob", good, TableError::truncated});
  // 0xffffffff at offset 24 claims more records than the blob can hold, which is reported as
  // truncated.
  put_u32(cases.back().blob, 24, 0xffffffffu);
  for (const auto& c : cases) {
    const auto table = AssetTable::from_blob(c.blob);
    ASSERT_FALSE(table) << c.what;
    EXPECT_EQ(table.error(), c.error) << c.what;
    // Every error must have a non-empty description.
    EXPECT_FALSE(context::assets::describe(table.error()).empty());
  }
}

}  // namespace
