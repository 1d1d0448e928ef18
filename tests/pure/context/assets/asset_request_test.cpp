// How a request path becomes a served asset, and the content type it is served with.

#include <gtest/gtest.h>

#include "context/assets/asset_request.h"
#include "context/assets/content_type.h"
#include "context/assets/percent_decode.h"
#include "table_fixture.h"

namespace {

using namespace assets_test;
using context::assets::serve_request;

// Its leading doctype gives the start page text/html by its bytes.
const std::string start_page = "<!DOCTYPE html>\n<html><body>start</body></html>";

class Requests : public ::testing::Test {
 protected:
  // Built once per suite, held through a raw pointer and freed in TearDownTestSuite, so every test
  // here reads one table. generate_blob takes keys without the leading "/" that lookups use. The
  // lengths passed to std::string keep the embedded NUL bytes of the wasm and PNG headers.
  static void SetUpTestSuite() {
    loaded_ = new LoadedTable(generate_blob({
        {"index.html", start_page},
        {"assets/qpdf-C3Giu3T4.wasm", std::string("\0asm\1\0\0\0", 8)},
        {"assets/pdf.worker.min-Bq1xYzA9.mjs", "self.onmessage=()=>{};"},
        {"assets/index-DztxuUU8.js", "console.log(1)"},
        {"assets/index-Ab_cd-12.css", "body{margin:0}"},
        {"icons/tools/ocr.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>"},
        {"icons/tools/crop.png", std::string("\x89PNG\r\n\x1a\n....", 12)},
        {"about.html", "<html><body>about</body></html>"},
        {"help/index.html", "<html><body>help</body></html>"},
        {"help.txt", "not html"},
        {"caf\xC3\xA9 menu.json", "{}"},
        {"data/unknown.xyz", "plain words"},
    }));
  }
  static void TearDownTestSuite() { delete loaded_; }
  static const context::assets::AssetTable& table() { return loaded_->table; }
  static LoadedTable* loaded_;
};

LoadedTable* Requests::loaded_ = nullptr;

TEST_F(Requests, ResolveThroughTheirFallbacks) {
  // Keys match byte for byte, so "/INDEX.HTML" finds no key and falls back to the start page.
  // "/%2e%2e/..." decodes to a path containing "..", which is no key either.
  struct Case {
    const char* path;
    const char* served;
  } cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html", "/index.html"},
      {"/crop", "/index.html"},               // a route of the web application: the start page
      {"/crop/", "/index.html"},
      {"/about", "/about.html"},
      {"/help", "/help/index.html"},
      {"/help/", "/help/index.html"},         // one trailing "/" is dropped before the fallbacks
      {"help", "/help/index.html"},
      {"//help", "/index.html"},              // only one leading "/" is dropped: "//help" is no key
      {"/help.txt", "/help.txt"},
      {"/assets/qpdf-C3Giu3T4.wasm", "/assets/qpdf-C3Giu3T4.wasm"},
      {"/assets/qpdf-C3Giu3T4.wasm//", "/index.html"},
      {"/caf%C3%A9%20menu.json", "/caf\xC3\xA9 menu.json"},
      {"/caf%c3%a9%20menu.json", "/caf\xC3\xA9 menu.json"},
      {"/caf\xC3\xA9 menu.json", "/caf\xC3\xA9 menu.json"},
      {"/INDEX.HTML", "/index.html"},
      {"/%2e%2e/%2e%2e/etc/passwd", "/index.html"},
  };
  for (const auto& c : cases) {
    const auto served = serve_request(table(), c.path);
    ASSERT_TRUE(served) << c.path;
    EXPECT_EQ(served->key, c.served) << c.path;
    EXPECT_EQ(served->bytes, table().get(c.served)) << c.path;
  }
}

// The type follows the served asset. "/crop" gets text/html because the start page is served for
// it. "/data/unknown.xyz" has neither a known extension nor recognized leading bytes and also gets
// text/html.
TEST_F(Requests, AreServedWithTheTypeOfTheirLeadingBytesOrExtension) {
  struct Case {
    const char* path;
    const char* type;
  } cases[] = {
      {"/", "text/html"},
      {"/crop", "text/html"},
      {"/assets/qpdf-C3Giu3T4.wasm", "application/wasm"},
      {"/assets/pdf.worker.min-Bq1xYzA9.mjs", "text/javascript"},
      {"/assets/index-DztxuUU8.js", "text/javascript"},
      {"/assets/index-Ab_cd-12.css", "text/css"},
      {"/icons/tools/ocr.svg", "image/svg+xml"},
      {"/icons/tools/crop.png", "image/png"},
      {"/help.txt", "text/plain"},
      {"/caf%C3%A9%20menu.json", "application/json"},
      {"/data/unknown.xyz", "text/html"},
  };
  for (const auto& c : cases) {
    const auto served = serve_request(table(), c.path);
    ASSERT_TRUE(served) << c.path;
    EXPECT_EQ(served->content_type, c.type) << c.path;
  }
}

// Without index.html, a path that needs the fallback has nothing to fall back to and fails. A path
// with its own match, "/about" to "/about.html", still resolves. A default-constructed table holds
// nothing, so even the start page key fails.
TEST_F(Requests, FailOnlyWhenEvenTheStartPageIsMissing) {
  LoadedTable no_start(generate_blob({{"about.html", "<p>a</p>"}}));
  EXPECT_FALSE(serve_request(no_start.table, "/"));
  EXPECT_FALSE(serve_request(no_start.table, "/crop"));
  ASSERT_TRUE(serve_request(no_start.table, "/about"));
  EXPECT_FALSE(serve_request(context::assets::AssetTable(), "/index.html"));
}

TEST_F(Requests, TreatAStreamThatDoesNotDecodeAsMissing) {
  // A copy of the blob is damaged, so the shared table keeps serving intact bytes to the other
  // tests.
  std::vector<std::uint8_t> damaged = loaded_->blob;
  for (const char* key : {"/help.txt", "/about.html"}) {
    const auto stream = table().lookup(key)->stream;
    // A stream span points into loaded_->blob, so subtracting the base pointer gives its byte
    // offset, which is the same offset in the copy.
    const auto at = static_cast<std::size_t>(stream.data() - loaded_->blob.data());
    // Filling with 0xff breaks decoding but leaves the table layout untouched, so the copy still
    // loads.
    for (std::size_t i = 0; i < stream.size(); ++i) damaged[at + i] = 0xff;
  }
  const LoadedTable copy(std::move(damaged));
  // A stream that fails to decode counts as a missing key. "/about" skips the damaged
  // "/about.html", and the direct paths also land on the start page.
  for (const char* path : {"/help.txt", "/about", "/about.html"}) {
    const auto served = serve_request(copy.table, path);
    ASSERT_TRUE(served) << path;
    EXPECT_EQ(served->key, "/index.html") << path;
  }
  // "/help" is unaffected because its match, "/help/index.html", was not damaged.
  EXPECT_EQ(serve_request(copy.table, "/help")->key, "/help/index.html");
}

// Everything an opened asset still holds, read the way the shell's stream reads it.
std::optional<std::vector<std::uint8_t>> read_all(context::assets::OpenedAsset& opened) {
  // Starts from the head already decoded by open_request, then pulls chunks of at most 8192 bytes
  // from rest. An error on any chunk makes the whole result nullopt; an empty chunk marks the end.
  std::vector<std::uint8_t> bytes = opened.head;
  for (;;) {
    auto chunk = opened.rest.next(8192);
    if (!chunk) return std::nullopt;
    if (chunk->empty()) return bytes;
    bytes.insert(bytes.end(), chunk->begin(), chunk->end());
  }
}

TEST_F(Requests, OpenAsTheyAreServedWithoutDecodingEverythingFirst) {
  std::string large;
  // Builds at least 600,000 bytes of numbered lines; the arithmetic only varies the numbers.
  for (int i = 0; large.size() < 600'000; ++i) large += "line " + std::to_string(i * 7919 % 100'003) + "\n";
  LoadedTable with_large(generate_blob({{"index.html", start_page}, {"big.txt", large}}));
  const auto big = context::assets::open_request(with_large.table, "/big.txt");
  ASSERT_TRUE(big);
  // The head of this asset must stay within 65536 bytes, showing that opening decodes only a
  // leading part and leaves the rest to the stream.
  EXPECT_LE(big->head.size(), 65536u) << "only the leading bytes are decoded up front";

  // open_request must agree with serve_request on key, type and full bytes for every path in both
  // tables. The shared table has no "/big.txt", so both give the start page there.
  for (const auto* loaded : {loaded_, &with_large}) {
    for (const char* path : {"/", "/crop", "/about", "/help/", "/help.txt", "/assets/qpdf-C3Giu3T4.wasm",
                             "/icons/tools/ocr.svg", "/icons/tools/crop.png", "/caf%C3%A9%20menu.json",
                             "/data/unknown.xyz", "/big.txt"}) {
      const auto served = serve_request(loaded->table, path);
      auto opened = context::assets::open_request(loaded->table, path);
      ASSERT_TRUE(served && opened) << path;
      EXPECT_EQ(opened->key, served->key) << path;
      EXPECT_EQ(opened->content_type, served->content_type) << path;
      EXPECT_EQ(read_all(*opened), served->bytes) << path;
    }
  }
  LoadedTable no_start(generate_blob({{"about.html", "<p>a</p>"}}));
  // Like serve_request, open_request fails when the start page it would fall back to is missing.
  EXPECT_FALSE(context::assets::open_request(no_start.table, "/crop"));
}

TEST_F(Requests, OpenPastAStreamThatFailsEarlyButFailLaterOnesOnlyWhenReadThere) {
  std::string large;
  // About 2,000,000 bytes of comma-separated numbers; the unsigned product wraps, which only
  // varies the digits.
  for (int i = 0; large.size() < 2'000'000; ++i) large += std::to_string(i * 2654435761u) + ",";
  std::vector<std::uint8_t> blob = generate_blob({{"index.html", start_page}, {"early.txt", "some words"},
                                                  {"late.txt", large}});
  {
    // Offsets are measured against intact.blob and applied to blob, which has the same layout. The
    // scope closes before blob is moved.
    const LoadedTable intact(blob);
    for (const char* key : {"/early.txt", "/late.txt"}) {
      const auto stream = intact.table.lookup(key)->stream;
      const auto at = static_cast<std::size_t>(stream.data() - intact.blob.data());
      // All of the small stream goes, but only the last quarter of the large one.
      for (std::size_t i = std::string_view(key) == "/early.txt" ? 0 : stream.size() * 3 / 4; i < stream.size(); ++i) {
        blob[at + i] = 0xff;
      }
    }
  }
  const LoadedTable damaged(std::move(blob));
  // "/early.txt" is damaged from its first byte, so opening fails while decoding the head, and the
  // request falls back to the start page.
  EXPECT_EQ(context::assets::open_request(damaged.table, "/early.txt")->key, "/index.html");
  auto late = context::assets::open_request(damaged.table, "/late.txt");
  ASSERT_TRUE(late);
  // "/late.txt" is damaged only in its last quarter, beyond what opening decodes. Opening
  // therefore succeeds with its own key, and the failure shows only when read_all reaches it.
  EXPECT_EQ(late->key, "/late.txt");
  EXPECT_EQ(read_all(*late), std::nullopt);
  // serve_request decodes the whole stream before answering, so it meets the damage and falls
  // back.
  EXPECT_EQ(serve_request(damaged.table, "/late.txt")->key, "/index.html") << "a whole decode finds it first";
}

// Percent escapes are decoded and invalid UTF-8 is replaced, one replacement per maximal invalid
// prefix; malformed escapes pass through. A missing leading "/" is added, one trailing "/" is
// dropped, and "/" alone becomes "/index.html".
TEST(RequestKey, DecodesPercentEscapesAndReplacesInvalidUtf8) {
  struct Case {
    std::string_view path;
    std::string_view key;
  } cases[] = {
      {"/a%20b", "/a b"},
      {"/a%2Fb", "/a/b"},
      {"/%zz%4", "/%zz%4"},                       // malformed escapes stay as they are
      {"/100%", "/100%"},
      {"/%FF", "/\xEF\xBF\xBD"},
      {"/%C3", "/\xEF\xBF\xBD"},                  // truncated sequence
      {"/%C3%28", "/\xEF\xBF\xBD("},              // the wrong byte starts afresh
      {"/%E2%82", "/\xEF\xBF\xBD"},               // one replacement for the maximal invalid prefix
      {"/%C0%AF", "/\xEF\xBF\xBD\xEF\xBF\xBD"},   // overlong form
      {"/%ED%A0%80", "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"/%F4%90%80%80", "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
      {"/%F0%9F%93%84", "/\xF0\x9F\x93\x84"},
      {"/%00", std::string_view("/\0", 2)},
      {"/", "/index.html"},
      {"%2F", "/"},                               // an escaped "/" is no trailing one; empty only after the leading one goes
      {"/%2F", "//"},
      {"a/", "/a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(context::assets::request_key(c.path), c.key) << c.path;
  }
}

// Recognized leading bytes win over the extension, so "/x.js" holding PNG bytes is image/png, but
// a ".svg" name stays image/svg+xml even over PNG bytes. HTML is recognized after leading
// whitespace, in any case, only with its tag name ended. The extension is matched case-sensitively
// on the last path segment only, so "/a.JS" and "/dir.js/file" get the text/html default. An empty
// body has no leading bytes, so "/empty.js" keeps its extension's type.
TEST(ContentType, PrefersLeadingBytesExceptForSvgNames) {
  const auto bytes = [](std::string_view text) { return bytes_of(text); };
  struct Case {
    const char* key;
    std::vector<std::uint8_t> bytes;
    const char* type;
  } cases[] = {
      {"/x.js", bytes("\x89PNG\r\n\x1a\nrest"), "image/png"},
      {"/x.bin", bytes(std::string_view("\0asm\1\0\0\0", 8)), "application/wasm"},
      {"/eng.traineddata.gz", bytes("\x1f\x8b\x08\x00"), "application/gzip"},
      {"/font.ttf", bytes(std::string_view("\0\1\0\0\0\x10", 6)), "application/font-sfnt"},
      {"/page.txt", bytes("  \n<!doctype html><p>"), "text/html"},
      {"/page.json", bytes("<HTML>"), "text/html"},
      {"/page.json", bytes("<html"), "application/json"},       // a tag needs its end
      {"/page.json", bytes("<htmlx>"), "application/json"},
      {"/icon.svg", bytes("<!-- comment --><svg/>"), "image/svg+xml"},
      {"/icon.svg", bytes("\x89PNG\r\n\x1a\n"), "image/svg+xml"},
      {"/a.css", bytes("p{}"), "text/css"},
      {"/a.less", bytes("p{}"), "text/css"},
      {"/a.sass", bytes("p{}"), "text/css"},
      {"/a.styl", bytes("p{}"), "text/css"},
      {"/a.csv", bytes("a,b"), "text/csv"},
      {"/favicon.ico", bytes(std::string_view("\0\0\1\0", 4)), "image/vnd.microsoft.icon"},
      {"/a.jsonld", bytes("{}"), "application/ld+json"},
      {"/a.mp4", bytes("...."), "video/mp4"},
      {"/a.rtf", bytes("{\\rtf1"), "application/rtf"},
      {"/a.bin", bytes("...."), "application/octet-stream"},
      {"/a.JS", bytes("x"), "text/html"},
      {"/LICENSE", bytes("MIT"), "text/html"},
      {"/.hidden", bytes("x"), "text/html"},
      {"/dir.js/file", bytes("x"), "text/html"},
      {"/empty.js", {}, "text/javascript"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(context::assets::content_type_for(c.key, c.bytes), c.type) << c.key;
  }
}

// For every prefix length n, whenever content_type_settled says the first n bytes suffice, the
// type judged from them must equal the type of the whole body.
TEST(ContentType, LeadingBytesSettleItAsTheWholeAssetWould) {
  struct Case {
    const char* key;
    std::string body;
  } cases[] = {
      {"/x.js", "\x89PNG\r\n\x1a\nrest of the image"},
      {"/x.bin", std::string("\0asm\1\0\0\0 and the module", 23)},
      {"/page.txt", "  \n\t<!doctype html><p>text</p>"},
      {"/page.json", std::string(40, ' ') + "<!DOCTYPE HTML>"},
      {"/page.json", std::string(40, '\n') + "<!DOCTYPE HTMLX>"},
      {"/page.json", "<p>"},
      {"/a.css", "p { margin: 0 } body { padding: 0 }"},
      {"/icon.svg", "<html> but an svg name"},
  };
  for (const auto& c : cases) {
    const auto whole = bytes_of(c.body);
    const auto type = context::assets::content_type_for(c.key, whole);
    for (std::size_t n = 0; n <= whole.size(); ++n) {
      const auto head = std::span(whole).first(n);
      if (context::assets::content_type_settled(head)) {
        EXPECT_EQ(context::assets::content_type_for(c.key, head), type) << c.key << " after " << n << " bytes";
      }
    }
  }
  // After 40 spaces, "<!DOCTYPE HTM" could still become "HTML" or "HTMLX", so it is not settled; a
  // space after "HTML" ends the name and settles it.
  EXPECT_FALSE(context::assets::content_type_settled(bytes_of(std::string(40, ' ') + "<!DOCTYPE HTM")));
  EXPECT_TRUE(context::assets::content_type_settled(bytes_of(std::string(40, ' ') + "<!DOCTYPE HTML ")));
}

}  // namespace
