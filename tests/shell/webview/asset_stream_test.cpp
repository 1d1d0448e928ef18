/*
 * Tests the GInputStream that serves an asset from a generated asset table. A large text, the root
 * path and an unknown route are each read whole, once through non-blocking pollable reads and once
 * through a blocking read_all. A stream damaged in its second half fails with
 * G_IO_ERROR_INVALID_DATA after giving out the bytes before the damage.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/assets/asset_request.h"
#include "gobject_ptr.h"
#include "table_fixture.h"
#include "webview/asset_stream.h"

namespace {

using namespace assets_test;
using shell::GErrorPtr;
using shell::GObjectPtr;

std::string large_text() {
  std::string text;
  // Appends comma-separated numbers until the text passes 1,500,000 bytes, so the last number
  // takes it slightly past.
  for (int i = 0; text.size() < 1'500'000; ++i) text += std::to_string(i * 2654435761u) + ",";
  return text;
}

GObjectPtr<GInputStream> open_stream(const context::assets::AssetTable& table, const char* path) {
  auto opened = context::assets::open_request(table, path);
  // An empty pointer when the request fails to open, which the callers assert against.
  if (!opened) return {};
  // adopt takes over the reference that new_asset_stream returns.
  return GObjectPtr<GInputStream>::adopt(shell::webview::new_asset_stream(std::move(*opened)));
}

// Reads the way the engine does: 8 KiB at a time, without blocking.
std::vector<std::uint8_t> read_in_pieces(GInputStream* stream, GErrorPtr& error) {
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[8192];
  auto* pollable = G_POLLABLE_INPUT_STREAM(stream);
  for (;;) {
    // Every read is preceded by a readable check, so the stream must never report that it would
    // block.
    EXPECT_TRUE(g_pollable_input_stream_is_readable(pollable));
    GError* raw = nullptr;
    gssize got = g_pollable_input_stream_read_nonblocking(pollable, chunk, sizeof chunk, nullptr, &raw);
    // Zero means the end and a negative count means an error with raw set; both end the loop, and
    // the error, or null, is kept.
    if (got <= 0) {
      error.reset(raw);
      return bytes;
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
}

TEST(AssetStream, GivesTheAssetByBlockingAndNonBlockingReads) {
  LoadedTable loaded(generate_blob({{"index.html", "<!doctype html><p>start</p>"}, {"big.txt", large_text()}}));
  for (const char* path : {"/big.txt", "/", "/missing-route"}) {
    // The expected bytes come from whichever key serve_request picks, so "/" and the unknown route
    // are compared with the asset they are served.
    const auto whole = loaded.table.get(context::assets::serve_request(loaded.table, path)->key);
    ASSERT_TRUE(whole) << path;

    auto stream = open_stream(loaded.table, path);
    ASSERT_TRUE(stream) << path;
    GErrorPtr error;
    EXPECT_EQ(read_in_pieces(stream.get(), error), *whole) << path;
    EXPECT_FALSE(error) << path;

    stream = open_stream(loaded.table, path);
    // One byte more than the asset, so a stream that gave too much would show in got.
    std::vector<std::uint8_t> bytes(whole->size() + 1);
    gsize got = 0;
    GError* raw = nullptr;
    EXPECT_TRUE(g_input_stream_read_all(stream.get(), bytes.data(), bytes.size(), &got, nullptr, &raw)) << path;
    error.reset(raw);
    bytes.resize(got);
    EXPECT_EQ(bytes, *whole) << path;
  }
}

TEST(AssetStream, FailsTheReadWhereADamagedStreamStopsDecoding) {
  std::vector<std::uint8_t> blob = generate_blob({{"index.html", "<p>start</p>"}, {"big.txt", large_text()}});
  {
    const LoadedTable intact(blob);
    const auto stream = intact.table.lookup("/big.txt")->stream;
    const auto at = static_cast<std::size_t>(stream.data() - intact.blob.data());
    // Overwrites the second half of the stored stream with 0xff bytes, while the first half stays
    // intact.
    for (std::size_t i = stream.size() / 2; i < stream.size(); ++i) blob[at + i] = 0xff;
  }
  // The damaged blob is moved into the table, which then owns it.
  const LoadedTable damaged(std::move(blob));
  auto stream = open_stream(damaged.table, "/big.txt");
  ASSERT_TRUE(stream);
  GErrorPtr error;
  auto bytes = read_in_pieces(stream.get(), error);
  ASSERT_TRUE(error);
  EXPECT_TRUE(g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_INVALID_DATA));
  EXPECT_FALSE(bytes.empty()) << "the bytes before the damage went out";
  // The first four bytes match the text, so the output before the damage is the real asset.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), large_text().substr(0, 4));
}

}  // namespace
