/*
 * Tests the bridge's wire formats and upload assembly. parse_ipc_path splits the endpoint's URL
 * path into either a percent-decoded command name or a chunk's upload id, offset and total.
 * parse_ipc_message reads a relayed JSON array of name, arguments and an optional upload id.
 * parse_page_json bounds size and depth while it parses. UploadAssembler gathers each upload's
 * chunks, from ready bytes or from a reader filling a fresh buffer, into a segmented payload under
 * limits on count, size, held bytes and idle time.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>

#include "bridge/ipc_message.h"
#include "bridge/ipc_request.h"
#include "bridge/page_json.h"
#include "bridge/texts.h"
#include "bridge/upload_assembler.h"

namespace shell::bridge {
namespace {

// The name is percent-decoded as one piece, so %3A and %7C become ':' and '|'. A chunk path
// carries upload id, byte offset and payload total as three decimal numbers: here the chunk starts
// 4 MiB into a 9437191-byte payload.
TEST(IpcPath, CallsAndChunks) {
  auto call = parse_ipc_path("/__parchmint_ipc/plugin%3Awindow%7Cinner_size");
  ASSERT_TRUE(call);
  EXPECT_EQ(std::get<CallRequest>(*call).name, "plugin:window|inner_size");

  auto chunk = parse_ipc_path("/__parchmint_ipc/.chunk/3/4194304/9437191");
  ASSERT_TRUE(chunk);
  const auto& parts = std::get<ChunkRequest>(*chunk);
  EXPECT_EQ(parts.upload, 3u);
  EXPECT_EQ(parts.offset, 4194304u);
  EXPECT_EQ(parts.total, 9437191u);
}

// The last path's total has 20 digits, more than a 64-bit number holds, so the parse must notice
// the overflow instead of wrapping.
TEST(IpcPath, RefusesWhatTheBridgeNeverSends) {
  for (const char* path : {
           "/index.html",                                  // not the endpoint
           "/__parchmint_ipc/",                            // no name
           "/__parchmint_ipc/a/b",                         // a raw slash: names are encoded whole
           "/__parchmint_ipc/bad%00name",                  // an escaped NUL
           "/__parchmint_ipc/%FF%FE",                      // not UTF-8
           "/__parchmint_ipc/.chunk/1/2",                  // a part missing
           "/__parchmint_ipc/.chunk/1/2/3/4",              // a part too many
           "/__parchmint_ipc/.chunk/1/-2/3",               // a sign
           "/__parchmint_ipc/.chunk/1/2/99999999999999999999",  // overflow
       }) {
    EXPECT_FALSE(parse_ipc_path(path)) << path;
  }
}

// An optional third element is the id of an upload whose bytes the call takes; without it upload
// stays empty. A NUL and a slash are accepted in the name here, unlike in the URL path, because
// the name arrives as JSON text.
TEST(IpcMessage, NameAndArgumentsOfARelayedCall) {
  auto call = parse_ipc_message(R"(["plugin:window|set_size",{"width":1000,"height":700}])");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->name, "plugin:window|set_size");
  EXPECT_EQ(call->args, nlohmann::json({{"width", 1000}, {"height", 700}}));
  auto bare = parse_ipc_message(R"(["a/b\u0000c",null])");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->name, std::string("a/b\0c", 5)) << "names travel as JSON, slashes and all";
  EXPECT_TRUE(bare->args.is_null());
  EXPECT_FALSE(bare->upload);
  auto named = parse_ipc_message(R"(["plugin:fs|write",{"rid":3},12])");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->args, nlohmann::json({{"rid", 3}})) << "the arguments beside the bytes";
  EXPECT_EQ(named->upload, 12u);
}

// not_json covers empty text, unbalanced brackets, a lone surrogate and trailing text. bad_shape
// covers valid JSON that is not a two- or three-element array with a non-empty text name. It also
// covers a third element that is not a positive whole number, so zero, -1, 1.5 and "1" all fail.
TEST(IpcMessage, RefusesWhatTheBridgeNeverSends) {
  struct Case {
    const char* text;
    MessageError error;
  } cases[] = {
      {"", MessageError::not_json},
      {R"(["name",{})", MessageError::not_json},
      {R"(["\ud800",{}])", MessageError::not_json},  // a lone surrogate is no text
      {R"(["name",{}] x)", MessageError::not_json},
      {R"({"name":{}})", MessageError::bad_shape},
      {R"(["name"])", MessageError::bad_shape},
      {R"(["name",{},1,2])", MessageError::bad_shape},
      {R"(["name",{},0])", MessageError::bad_shape},
      {R"(["name",{},-1])", MessageError::bad_shape},
      {R"(["name",{},1.5])", MessageError::bad_shape},
      {R"(["name",{},"1"])", MessageError::bad_shape},
      {R"([7,{}])", MessageError::bad_shape},
      {R"(["",{}])", MessageError::bad_shape},
  };
  for (const auto& c : cases) {
    auto call = parse_ipc_message(c.text);
    ASSERT_FALSE(call) << c.text;
    EXPECT_EQ(call.error(), c.error) << c.text;
  }
}

// Exactly max_page_json_depth levels parse; one more level is too_deep.
TEST(PageJson, RefusesNestingPastTheLimitWhileParsing) {
  auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(parse_page_json(nested(max_page_json_depth)));
  EXPECT_EQ(parse_page_json(nested(max_page_json_depth + 1)).error(), PageJsonError::too_deep);
  // Far too deep for a recursive reader's stack, and unbalanced: refused at the limit all the same.
  EXPECT_EQ(parse_page_json(std::string(300000, '[')).error(), PageJsonError::too_deep);
  // 200000 unclosed objects: depth is counted as each object opens, so the text is refused at the
  // limit before it is ever found unbalanced.
  std::string objects;
  for (int i = 0; i < 200000; ++i) objects += R"({"a":)";
  EXPECT_EQ(parse_page_json(objects).error(), PageJsonError::too_deep);
  // The message's outer array counts as one level, so arguments nested to exactly the limit put
  // the whole message one level past it.
  EXPECT_EQ(parse_ipc_message(R"(["plugin:event|emit",)" + nested(max_page_json_depth) + "]").error(),
            MessageError::too_deep) << "the message's own array counts";

  // Text one byte over max_page_message_size is too_large although blank text would otherwise be
  // not_json, so size is checked first. A truncated object and two top-level values are not_json.
  EXPECT_EQ(parse_page_json(std::string(max_page_message_size + 1, ' ')).error(), PageJsonError::too_large);
  EXPECT_EQ(parse_page_json("{\"a\":1").error(), PageJsonError::not_json);
  EXPECT_EQ(parse_page_json("[1] [2]").error(), PageJsonError::not_json);
  auto value = parse_page_json(R"({"path":"/tmp/a.pdf","options":{"filters":[{"extensions":["pdf"]}]}})");
  ASSERT_TRUE(value);
  EXPECT_EQ((*value)["options"]["filters"][0]["extensions"][0], "pdf");
}

// Fills size consecutive byte values starting at first, so bytes(10, 0) is 0..9 and bytes(2, 8) is
// 8, 9. A chunk at offset k is therefore bytes(n, k), and a reassembled payload can be compared
// against one run.
ipc::Bytes bytes(std::size_t size, std::uint8_t first) {
  ipc::Bytes out(size);
  std::iota(out.begin(), out.end(), first);
  return out;
}

// Concatenates a payload's pieces in order; an error gives empty bytes, which fails any comparison
// with a non-empty expectation.
ipc::Bytes joined(const std::expected<ipc::SegmentedBytes, std::string_view>& payload) {
  ipc::Bytes out;
  if (!payload) return out;
  for (const auto& piece : payload->pieces()) out.insert(out.end(), piece.begin(), piece.end());
  return out;
}

// A fixed time point for chunks whose idle time plays no part.
const UploadAssembler::Clock::time_point start{};

// Upload 1 arrives as bytes 8..9, then 4..7, then 0..3, interleaved with upload 2. take returns
// the chunks in offset order, still as three pieces.
TEST(UploadAssembler, ChunksInAnyOrderMakeThePayload) {
  UploadAssembler uploads;
  ASSERT_TRUE(uploads.add(1, 8, 10, bytes(2, 8), start));
  ASSERT_TRUE(uploads.add(1, 4, 10, bytes(4, 4), start));
  ASSERT_TRUE(uploads.add(2, 0, 3, bytes(3, 0), start));
  ASSERT_TRUE(uploads.add(1, 0, 10, bytes(4, 0), start));
  auto payload = uploads.take(1);
  ASSERT_TRUE(payload);
  EXPECT_EQ(joined(payload), bytes(10, 0));
  EXPECT_EQ(payload->size(), 10u);
  EXPECT_EQ(payload->pieces().size(), 3u) << "each chunk stays a piece of its own";
  EXPECT_FALSE(uploads.take(1)) << "taken twice";
  // Upload 2 was complete but not taken; sending its only chunk again overlaps the held one, which
  // drops the upload.
  EXPECT_FALSE(uploads.add(2, 0, 3, bytes(3, 0), start)) << "a chunk sent twice";

  // Taking an incomplete upload fails and drops it. With upload 2 dropped too, nothing stays open
  // or held.
  ASSERT_TRUE(uploads.add(3, 0, 4, bytes(2, 0), start));
  EXPECT_FALSE(uploads.take(3)) << "taken while incomplete";
  EXPECT_EQ(uploads.open_uploads(), 0u);
  EXPECT_EQ(uploads.held_bytes(), 0u);
}

// Each case starts from one held chunk at bytes 4..5 of a 10-byte upload. Any inconsistent chunk
// drops the whole upload and its bytes: 8 plus 4 runs past 10, a different total, overlap from
// either side, or zero length.
TEST(UploadAssembler, BrokenChunksDropTheUpload) {
  struct Case {
    const char* what;
    std::uint64_t offset, total;
    std::size_t size;
  };
  for (const Case& bad : {
           Case{"past the end", 8, 10, 4},
           Case{"other total", 0, 11, 2},
           Case{"overlapping a held chunk", 5, 10, 2},
           Case{"overlapped by a held chunk", 3, 10, 2},
           Case{"empty", 2, 10, 0},
       }) {
    UploadAssembler uploads;
    ASSERT_TRUE(uploads.add(1, 4, 10, bytes(2, 4), start));
    EXPECT_FALSE(uploads.add(1, bad.offset, bad.total, bytes(bad.size, 0), start)) << bad.what;
    EXPECT_EQ(uploads.open_uploads(), 0u) << bad.what;
    EXPECT_EQ(uploads.held_bytes(), 0u) << bad.what;
  }
  UploadAssembler uploads;
  // A claimed total over max_payload is refused at the first chunk. Then max_open_uploads uploads
  // are opened, each holding 1 of 2 bytes, and one more id is refused.
  EXPECT_EQ(uploads.add(1, 0, UploadAssembler::max_payload + 1, bytes(1, 0), start).error(), text::payload_too_large);
  for (std::uint64_t id = 0; id < UploadAssembler::max_open_uploads; ++id) {
    ASSERT_TRUE(uploads.add(id, 0, 2, bytes(1, 0), start));
  }
  EXPECT_EQ(uploads.add(999, 0, 2, bytes(1, 0), start).error(), text::too_many_payloads);
}

// The held-bytes limit applies to bytes that arrived, not to the total a chunk claims. A total of
// max_held_bytes is allowed, but a total one over the limit is refused as too large.
TEST(UploadAssembler, HoldsWhatArrivedNotWhatWasClaimed) {
  UploadAssembler uploads;
  // A claimed gigabyte costs the bytes sent so far.
  ASSERT_TRUE(uploads.add(1, 0, UploadAssembler::max_held_bytes, bytes(16, 0), start));
  EXPECT_EQ(uploads.held_bytes(), 16u);
  EXPECT_EQ(uploads.add(2, 0, UploadAssembler::max_held_bytes + 1, bytes(1, 0), start).error(),
            text::payload_too_large);

  // The budget is shared by the view's unfinished uploads and checked before a chunk is read.
  EXPECT_TRUE(uploads.admit(3, 0, 100, UploadAssembler::max_held_bytes - 16, start));
  // With 16 bytes held, a chunk of max_held_bytes - 16 reaches the limit exactly and is admitted,
  // while max_held_bytes - 15 goes one over. The admitted upload then counts as open.
  EXPECT_EQ(uploads.admit(4, 0, 100, UploadAssembler::max_held_bytes - 15, start).error(), text::over_budget);
  EXPECT_EQ(uploads.open_uploads(), 2u) << "the refused upload is dropped, the others stay";
  // clear drops every upload together with its held bytes.
  uploads.clear();
  EXPECT_EQ(uploads.held_bytes(), 0u);
}

// The reader gets an empty piece and a limit equal to the room left, total minus offset: 10 at
// offset 0, 2 at offset 8, 6 at offset 4.
TEST(UploadAssembler, ReadsEachChunkIntoABufferOfItsOwn) {
  UploadAssembler uploads;
  auto fill = [](std::size_t size, std::uint8_t first, std::size_t room) {
    return [=](ipc::Piece& into, std::size_t limit) {
      EXPECT_TRUE(into.empty()) << "a chunk is never read onto other bytes";
      EXPECT_EQ(limit, room);
      ipc::Bytes chunk = bytes(size, first);
      into.assign(chunk.begin(), chunk.end());
      return true;
    };
  };
  ASSERT_TRUE(uploads.add(1, 0, 10, fill(4, 0, 10), start));
  ASSERT_TRUE(uploads.add(1, 8, 10, fill(2, 8, 2), start));
  ASSERT_TRUE(uploads.add(1, 4, 10, fill(4, 4, 6), start));
  EXPECT_EQ(joined(uploads.take(1)), bytes(10, 0));

  // A failing reader gives unreadable_payload. A reader that writes more than its limit (7 into
  // room 6) or writes nothing gives bad_chunk. Each failure drops its upload, as the final counts
  // of zero show.
  EXPECT_EQ(uploads.add(2, 0, 10, [](ipc::Piece&, std::size_t) { return false; }, start).error(),
            text::unreadable_payload);
  ASSERT_TRUE(uploads.add(3, 0, 10, fill(4, 0, 10), start));
  EXPECT_EQ(uploads.add(3, 4, 10, fill(7, 4, 6), start).error(), text::bad_chunk) << "longer than its room";
  EXPECT_EQ(uploads.add(4, 0, 10, fill(0, 0, 10), start).error(), text::bad_chunk) << "empty";
  // However large the payload, one chunk is one message at most.
  constexpr std::uint64_t large = std::uint64_t{64} << 20;
  // The room is also capped at max_page_message_size. Even in a 64 MiB upload, a reader that
  // writes one byte more than one message is refused.
  EXPECT_EQ(uploads.add(5, 0, large, fill(max_page_message_size + 1, 0, max_page_message_size), start).error(),
            text::bad_chunk);
  EXPECT_EQ(uploads.open_uploads(), 0u);
  EXPECT_EQ(uploads.held_bytes(), 0u);
}

// Idle time runs from each upload's last chunk, and drop_idle reports whether it dropped anything.
// At the full timeout upload 1, last touched at start, is dropped. Upload 2, touched halfway,
// keeps its 4 bytes.
TEST(UploadAssembler, DropsUploadsThatWentIdle) {
  UploadAssembler uploads;
  ASSERT_TRUE(uploads.add(1, 0, 10, bytes(4, 0), start));
  ASSERT_TRUE(uploads.add(2, 0, 10, bytes(4, 0), start + UploadAssembler::idle_timeout / 2));
  EXPECT_FALSE(uploads.drop_idle(start + UploadAssembler::idle_timeout / 2));
  EXPECT_TRUE(uploads.drop_idle(start + UploadAssembler::idle_timeout));
  EXPECT_EQ(uploads.open_uploads(), 1u);
  EXPECT_EQ(uploads.held_bytes(), 4u);
  // The remaining 6 bytes at offset 4 complete upload 2, which was idle for only half the timeout.
  ASSERT_TRUE(uploads.add(2, 4, 10, bytes(6, 4), start + UploadAssembler::idle_timeout));
  EXPECT_EQ(joined(uploads.take(2)), bytes(10, 0)) << "a chunk keeps its upload alive";
}

}  // namespace
}  // namespace shell::bridge
