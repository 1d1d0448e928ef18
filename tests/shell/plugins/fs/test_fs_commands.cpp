// The fs commands on real files in a folder the user picked.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <span>
#include <vector>

#include "fs_fixture.h"
#include "plugins/fs/file_operations.h"

namespace shell::fs::testing {
namespace {

using namespace std::literals;

// Every path the tests pass lies under "picked", the folder the scope is told to allow.
class FsCommands : public FsFixture {
 protected:
  FsCommands() {
    directory("picked");
    EXPECT_TRUE(app.fs_scope->allow_directory(at("picked"), true));
  }
  // Builds the arguments the fs commands read: an absolute path under the picked folder and an
  // options value, which is null when none is given.
  Json path(std::string_view relative, Json options = nullptr) const {
    return Json{{"path", at("picked/" + std::string(relative))}, {"options", std::move(options)}};
  }
  // Returns the new handle's id, or 0 after recording a failure, so the test goes on and fails
  // later on that id.
  std::uint32_t open(std::string_view relative, Json options) {
    auto rid = call("open", path(relative, std::move(options)));
    EXPECT_TRUE(rid) << rid.error();
    return rid ? rid->get<std::uint32_t>() : 0;
  }
  // write takes its bytes as the payload and the handle id as the JSON beside it, and it answers
  // the number of bytes written.
  Answered write(std::uint32_t rid, std::string_view bytes) { return call_with_bytes("write", {{"rid", rid}}, bytes); }
};

TEST_F(FsCommands, TheSaveRoadCreatesExclusivelyWritesInChunksAndCloses) {
  // createNew opens exclusively and fails if anything is already at the path.
  const auto rid = open(".out.pdf.parchmint-a1.tmp", {{"write", true}, {"createNew", true}});
  EXPECT_EQ(*write(rid, "%PDF-1.7\n"), 9);
  EXPECT_EQ(*write(rid, std::string(100000, 'x')), 100000);
  // An empty write succeeds and changes nothing.
  EXPECT_EQ(outcome(write(rid, "")), "ok");
  EXPECT_TRUE(app.resources->close(rid));
  EXPECT_EQ(content("picked/.out.pdf.parchmint-a1.tmp"), "%PDF-1.7\n" + std::string(100000, 'x'));
  // Once the handle is closed its id is gone from the resource table, so a later write is refused
  // by id.
  EXPECT_EQ(outcome(write(rid, "late")), "no open file handle has the id " + std::to_string(rid));
}

// Writes run off the caller's thread; several handed over at once land in order, and closing the
// handle meanwhile neither loses them nor frees the descriptor under them.
TEST_F(FsCommands, WritesInFlightLandInOrderThoughTheHandleClosesMeanwhile) {
  const auto rid = open("streamed.pdf", {{"write", true}, {"createNew", true}});
  std::string expected;
  std::vector<std::future<ipc::Answer>> running;
  // Eight pieces of 3 MiB each, filled with 'a' through 'h', are handed over without waiting, so
  // several are in flight at once.
  for (char fill = 'a'; fill < 'i'; ++fill) {
    const std::string piece(std::size_t{3} << 20, fill);
    expected += piece;
    running.push_back(start("write", ipc::SegmentedBytes(std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size())),
                            {{"rid", rid}}));
  }
  // Closing while writes are pending still lets each one finish and answer its full length.
  EXPECT_TRUE(app.resources->close(rid));
  for (auto& answered : running) EXPECT_EQ(*wait("write", answered), std::size_t{3} << 20);
  EXPECT_EQ(content("picked/streamed.pdf"), expected);
}

// A payload of more pieces than one writev takes, each of a different length.
TEST_F(FsCommands, AWriteOfManyPiecesKeepsTheirOrder) {
  ipc::SegmentedBytes bytes;
  std::string expected;
  // Lengths cycle from 1 to 7 and fill digits from 0 to 9, so a piece lost or repeated where one
  // writev ends and the next begins changes the content.
  for (std::size_t i = 0; i < 2500; ++i) {
    ipc::Piece piece(1 + i % 7, static_cast<std::uint8_t>('0' + i % 10));
    expected.append(piece.begin(), piece.end());
    bytes.append(std::move(piece));
  }
  const auto rid = open("pieces", {{"write", true}, {"createNew", true}});
  auto answered = start("write", std::move(bytes), {{"rid", rid}});
  EXPECT_EQ(*wait("write", answered), expected.size());
  EXPECT_EQ(content("picked/pieces"), expected);
}

TEST_F(FsCommands, CreateNewFailsOnAnythingAtThePathAndNeverFollowsALink) {
  file("picked/existing", "keep");
  link("picked/link-to-existing", at("picked/existing"));
  directory("picked/dir");
  const Json exclusive = {{"write", true}, {"createNew", true}};
  // The sentence is "Unable to open", the path, then the system's error message.
  EXPECT_EQ(outcome(call("open", path("existing", exclusive))), "Unable to open " + at("picked/existing") + ": File exists");
  // A symlink to an existing file counts as existing, so createNew never opens through a link.
  EXPECT_EQ(outcome(call("open", path("link-to-existing", exclusive))),
            "Unable to open " + at("picked/link-to-existing") + ": File exists");
  EXPECT_EQ(outcome(call("open", path("dir", exclusive))), "Unable to open " + at("picked/dir") + ": File exists");
  EXPECT_EQ(content("picked/existing"), "keep");
  // No failed open leaves a handle behind in the resource table.
  EXPECT_EQ(app.resources->size(), 0u);
}

TEST_F(FsCommands, OpenHonoursTruncateAppendAndTheReadOnlyHandle) {
  file("picked/f", "0123456789");
  // The appender and the truncating handle share the file. Truncate empties it at open, "new" goes
  // in at offset 0, and the appender's "!" lands at the end, giving "new!".
  auto appender = open("f", {{"append", true}});
  EXPECT_TRUE(write(appender, "ab"));
  auto truncating = open("f", {{"write", true}, {"truncate", true}});
  EXPECT_EQ(content("picked/f"), "");
  EXPECT_TRUE(write(truncating, "new"));
  EXPECT_TRUE(write(appender, "!"));
  EXPECT_EQ(content("picked/f"), "new!");

  // With null options the handle is read-only, and the refusal of a write names the path.
  auto reader = open("f", nullptr);
  EXPECT_EQ(outcome(write(reader, "x")), "the file handle was not opened for writing: " + at("picked/f"));
  EXPECT_EQ(outcome(call("open", path("missing", {{"write", true}}))),
            "Unable to open " + at("picked/missing") + ": No such file or directory");
  // mode sets the created file's permission bits, and the test checks the low nine bits.
  auto created = open("made", {{"write", true}, {"create", true}, {"mode", 0600}});
  struct stat status {};
  ASSERT_EQ(stat(at("picked/made").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  (void)created;
}

TEST_F(FsCommands, WriteNeedsBytesBesideAHandle) {
  auto rid = open("w", {{"write", true}, {"create", true}});
  // Data sent as plain JSON is refused even with a valid handle, because the bytes must come as
  // the payload.
  EXPECT_EQ(outcome(call("write", {{"rid", rid}, {"data", {1, 2, 3}}})), "this command needs a byte payload");
  EXPECT_EQ(outcome(call_with_bytes("write", {{"rid", "one"}}, "x")), "rid must be a whole number from 0 to 4294967295");
  // A line reader's id belongs to another kind of resource, so write finds no file handle under
  // it.
  auto lines = call("read_text_file_lines", path("w"));
  EXPECT_EQ(outcome(write(lines->get<std::uint32_t>(), "x")),
            "no open file handle has the id " + std::to_string(lines->get<std::uint32_t>()));
}

TEST_F(FsCommands, HandlesCloseWhenTheirViewsPageEnds) {
  file("picked/f");
  auto mine = open("f", nullptr);
  auto other = call("open", path("f"), "second")->get<std::uint32_t>();
  // close_owned_by drops only the handles of the named page, and the fixture's calls default to
  // the owner "main".
  app.resources->close_owned_by("main");
  EXPECT_EQ(app.resources->get<core::Resource>(mine), nullptr);
  EXPECT_NE(app.resources->get<core::Resource>(other), nullptr);
}

TEST_F(FsCommands, WholeFilesReadAndWriteAsBytes) {
  // The s suffix keeps the leading NUL byte, which would end a plain literal.
  const std::string binary = "\x00\xff\x01%PDF\r\n"s;
  EXPECT_EQ(outcome(call_with_bytes("write_file", path("b.pdf"), binary)), "ok");
  EXPECT_EQ(bytes_of(call("read_file", path("b.pdf"))), binary);
  EXPECT_EQ(outcome(call_with_bytes("write_file", path("b.pdf", {{"append", true}}), "tail")), "ok");
  EXPECT_EQ(content("picked/b.pdf"), binary + "tail");
  // Without append, write_file replaces the file, so the longer old content does not survive past
  // the new bytes.
  EXPECT_EQ(outcome(call_with_bytes("write_file", path("b.pdf"), "whole")), "ok");
  EXPECT_EQ(content("picked/b.pdf"), "whole") << "replaced, not overlaid";
  // With create set to false, a missing file is an error and nothing is made.
  EXPECT_EQ(outcome(call_with_bytes("write_file", path("none.pdf", {{"create", false}}), "x")),
            "Unable to write " + at("picked/none.pdf") + ": No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(at("picked/none.pdf")));
  // A missing file gives no byte answer, and once it is created empty the answer is zero bytes.
  EXPECT_EQ(bytes_of(call("read_file", path("empty"))), "<no bytes>");
  file("picked/empty", "");
  EXPECT_EQ(bytes_of(call("read_file", path("empty"))), "");
  EXPECT_EQ(outcome(call("read_file", path("gone"))), "Unable to read " + at("picked/gone") + ": No such file or directory");
  directory("picked/d");
  // A directory is refused with a sentence of its own rather than a system error.
  EXPECT_EQ(outcome(call("read_file", path("d"))), "Unable to read " + at("picked/d") + ": it is not a regular file");
}

// The host never reads the file: the page's side gets the file's own descriptor, read-only.
TEST_F(FsCommands, ReadFileAnswersTheFileItselfReadOnly) {
  file("picked/f.pdf", "%PDF-1.7");
  auto answer = raw_answer("read_file", ipc::Payload(path("f.pdf")));
  ASSERT_TRUE(answer && *answer);
  auto* file = std::get_if<ipc::FileBytes>(&**answer);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->size, 8u);
  // The descriptor is read-only and close-on-exec, so a child process started later does not
  // inherit it.
  EXPECT_EQ(fcntl(file->fd.get(), F_GETFL) & O_ACCMODE, O_RDONLY);
  EXPECT_TRUE(fcntl(file->fd.get(), F_GETFD) & FD_CLOEXEC);
  // The size is recorded when the answer is made, but reading stops at end of file, so a file that
  // shrank gives only what is left.
  std::filesystem::resize_file(at("picked/f.pdf"), 4);
  EXPECT_EQ(read_answered(*file), ipc::Bytes({'%', 'P', 'D', 'F'})) << "a file that shrank gives what is left";
}

TEST_F(FsCommands, AFifoInThePickIsRefusedWithoutWaitingForAWriter) {
  ASSERT_EQ(mkfifo(at("picked/fifo").c_str(), 0644), 0);
  // Opening a FIFO for reading can block until a writer arrives, and the 5 s bound shows the
  // refusal came without that wait.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(outcome(call("read_file", path("fifo"))), "Unable to read " + at("picked/fifo") + ": it is not a regular file");
  EXPECT_EQ(outcome(call("read_text_file_lines", path("fifo"))),
            "Unable to open " + at("picked/fifo") + ": it is not a regular file");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

// A batch of lines as the page's side decodes it: whether it is the last, then the lines.
std::pair<std::vector<std::string>, bool> lines_of(const std::string& batch) {
  std::vector<std::string> lines;
  // Byte 0 is the done flag, so lines start at index 1. Each line ends at "\n", and text after the
  // last newline is not collected.
  std::size_t start = 1;
  for (auto end = batch.find('\n', start); end != std::string::npos; start = end + 1, end = batch.find('\n', start)) {
    lines.push_back(batch.substr(start, end - start));
  }
  return {lines, !batch.empty() && batch[0] == 1};
}

TEST_F(FsCommands, TextMustBeUtf8AndComesAsItsBytes) {
  // 0xff and 0xfe can never appear in UTF-8, so the second file is refused while the first passes.
  file("picked/good.txt", "gr\xc3\xbc\xc3\x9f dich\n");
  file("picked/bad.txt", "fine\n\xff\xfe broken\n");
  // Checked in pieces of 1 MiB: a character across the cut is whole, one cut short at the end is not.
  const std::string across = std::string((1 << 20) - 1, 'a') + "\xe2\x82\xac";
  // across fills one 1 MiB piece less one byte, so its three-byte character starts in the last
  // byte of the piece and ends in the next. The cut copy drops its final byte, leaving an
  // incomplete character at end of file.
  file("picked/across.txt", across);
  file("picked/cut.txt", across.substr(0, across.size() - 1));
  EXPECT_EQ(bytes_of(call("read_text_file", path("good.txt"))), "gr\xc3\xbc\xc3\x9f dich\n");
  EXPECT_EQ(bytes_of(call("read_text_file", path("across.txt"))), across);
  for (const char* bad : {"bad.txt", "cut.txt"}) {
    EXPECT_EQ(outcome(call("read_text_file", path(bad))),
              "Unable to read " + at("picked/" + std::string(bad)) + ": it is not valid UTF-8 text");
  }
}

TEST_F(FsCommands, AReadIsRefusedFromTheFileSizeBeforeAnyMemoryIsTaken) {
  file("picked/sparse.bin");
  ASSERT_EQ(truncate(at("picked/sparse.bin").c_str(), std::int64_t{100} << 30), 0);  // 100 GiB, no blocks
  // The refusal comes from the file's reported size, so a sparse 100 GiB file fails without memory
  // being allocated.
  const std::string refused = "Unable to read " + at("picked/sparse.bin") + ": it is larger than the 1 GiB that one read may bring into memory";
  EXPECT_EQ(outcome(call("read_file", path("sparse.bin"))), refused);
  EXPECT_EQ(outcome(call("read_text_file", path("sparse.bin"))), refused);
  // A size of exactly read_limit_bytes passes, and only a size above it is refused.
  ASSERT_EQ(truncate(at("picked/sparse.bin").c_str(), read_limit_bytes), 0);
  auto at_cap = raw_answer("read_file", ipc::Payload(path("sparse.bin")));
  ASSERT_TRUE(at_cap && *at_cap && std::holds_alternative<ipc::FileBytes>(**at_cap)) << "the cap itself is allowed";
  EXPECT_EQ(std::get<ipc::FileBytes>(**at_cap).size, read_limit_bytes);
}

TEST_F(FsCommands, LinesComeInBatchesThenAnEnd) {
  std::string text;
  // Line endings alternate between "\n" and "\r\n", and the final text has none, which makes 2501
  // lines.
  for (int i = 0; i < 2500; ++i) text += "line " + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
  text += "last without newline";
  file("picked/lines.txt", text);
  auto rid = call("read_text_file_lines", path("lines.txt"))->get<std::uint32_t>();
  std::vector<std::string> lines;
  int batches = 0;
  // Batches are read until the done flag is set, and the cap of 10 stops a reader that never
  // finishes.
  for (bool done = false; !done; ++batches) {
    auto batch = call("read_text_file_lines_next", {{"rid", rid}});
    ASSERT_TRUE(batch) << batch.error();
    auto [some, last] = lines_of(bytes_of(batch));
    lines.insert(lines.end(), some.begin(), some.end());
    done = last;
    ASSERT_LT(batches, 10);
  }
  ASSERT_EQ(lines.size(), 2501u);
  EXPECT_EQ(lines[1], "line 1") << "\\r\\n ends a line too";
  EXPECT_EQ(lines.back(), "last without newline");
  // The test requires at least three batches for these 2500 lines.
  EXPECT_GE(batches, 3);
  // A call after the last batch answers the lone done byte with no lines.
  EXPECT_EQ(bytes_of(call("read_text_file_lines_next", {{"rid", rid}})), "\x01") << "after the end: empty and done";
  EXPECT_TRUE(app.resources->close(rid));
  EXPECT_EQ(outcome(call("read_text_file_lines_next", {{"rid", rid}})), "no open line reader has the id " + std::to_string(rid));

  // A truncated two-byte character fails at the batch that reaches it, not when the reader opens.
  file("picked/bad.txt", "ok\nbad \xc3\n");
  auto bad = call("read_text_file_lines", path("bad.txt"))->get<std::uint32_t>();
  EXPECT_EQ(outcome(call("read_text_file_lines_next", {{"rid", bad}})),
            "Unable to read " + at("picked/bad.txt") + ": it is not valid UTF-8 text");
}

TEST_F(FsCommands, ALongLineIsYieldedWholeAndItsBufferGoesAfterwards) {
  // A line of 8 MiB plus 5 bytes comes whole in the first batch after "short". The second batch
  // holds the unterminated "after" and is done.
  const std::string long_line((8 << 20) + 5, 'n');
  file("picked/long.txt", "short\n" + long_line + "\nafter");
  auto rid = call("read_text_file_lines", path("long.txt"))->get<std::uint32_t>();
  auto [lines, done] = lines_of(bytes_of(call("read_text_file_lines_next", {{"rid", rid}})));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].size(), long_line.size());
  std::tie(lines, done) = lines_of(bytes_of(call("read_text_file_lines_next", {{"rid", rid}})));
  EXPECT_EQ(lines, std::vector<std::string>{"after"});
  EXPECT_TRUE(done);
}

TEST_F(FsCommands, HandlesAndReadersOfOnePageAreCappedAndAClosedOneMakesRoom) {
  file("picked/f");
  std::vector<std::uint32_t> held;
  std::string refusal;
  // Alternates file handles and line readers until the first refusal, and 10000 only bounds the
  // loop.
  for (int i = 0; i < 10000 && refusal.empty(); ++i) {
    auto rid = i % 2 ? call("open", path("f")) : call("read_text_file_lines", path("f"));
    if (rid) held.push_back(rid->get<std::uint32_t>());
    else refusal = rid.error().get<std::string>();
  }
  const std::string prefix =
      "Unable to open " + at("picked/f") + ": the page holds as many file handles and line readers as it may at once: ";
  ASSERT_TRUE(refusal.starts_with(prefix)) << refusal;
  // The refusal ends with the number the page holds, which must equal how many calls succeeded.
  EXPECT_EQ(std::to_string(held.size()), refusal.substr(prefix.size()));
  EXPECT_LE(held.size(), 4096u);
  // The cap counts per owner, so a second page can still open files.
  EXPECT_EQ(outcome(call("open", path("f"), "second")), "ok") << "another page has room of its own";
  // A plain open outside the fs commands must still find a free descriptor, so the cap stops short
  // of the process's own descriptor limit.
  const int spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  EXPECT_GE(spare, 0) << "descriptors stay in reserve for the rest of the host";
  ::close(spare);
  // Closing one held id frees a slot, and the next open succeeds.
  EXPECT_TRUE(app.resources->close(held.back()));
  EXPECT_EQ(outcome(call("open", path("f"))), "ok");
}

TEST_F(FsCommands, DirectoriesAreMadeAndListedWithTheirEntryKinds) {
  EXPECT_EQ(outcome(call("mkdir", path("a"))), "ok");
  EXPECT_EQ(outcome(call("mkdir", path("a"))), "Unable to create the directory " + at("picked/a") + ": File exists");
  EXPECT_EQ(outcome(call("mkdir", path("x/y/z"))),
            "Unable to create the directory " + at("picked/x/y/z") + ": No such file or directory");
  // With recursive, missing parents are made with the given mode, so the middle folder y gets 0700
  // as well.
  EXPECT_EQ(outcome(call("mkdir", path("x/y/z", {{"recursive", true}, {"mode", 0700}}))), "ok");
  // With recursive, a directory that already exists is not an error.
  EXPECT_EQ(outcome(call("mkdir", path("x/y/z", {{"recursive", true}}))), "ok") << "already there";
  struct stat status {};
  ASSERT_EQ(stat(at("picked/x/y").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  file("picked/f");
  // A path through a regular file is reported as forbidden, not as a system error.
  EXPECT_EQ(outcome(call("mkdir", path("f/g", {{"recursive", true}}))), "forbidden path: " + at("picked/f/g"))
      << "a path through a file does not resolve";

  link("picked/l", at("picked/f"));
  // An empty relative path lists the picked folder itself.
  auto listed = call("read_dir", path(""));
  ASSERT_TRUE(listed) << listed.error();
  std::map<std::string, Json> by_name;
  for (const auto& entry : *listed) by_name[entry["name"].get<std::string>()] = entry;
  // Four entries are expected: a, x, f and l. The link reports only isSymlink and is not followed
  // to its file.
  ASSERT_EQ(by_name.size(), 4u);
  EXPECT_EQ(by_name["a"], (Json{{"name", "a"}, {"isDirectory", true}, {"isFile", false}, {"isSymlink", false}}));
  EXPECT_EQ(by_name["f"], (Json{{"name", "f"}, {"isDirectory", false}, {"isFile", true}, {"isSymlink", false}}));
  EXPECT_EQ(by_name["l"], (Json{{"name", "l"}, {"isDirectory", false}, {"isFile", false}, {"isSymlink", true}}));
  EXPECT_EQ(outcome(call("read_dir", path("f"))), "Unable to list the directory " + at("picked/f") + ": Not a directory");
}

TEST_F(FsCommands, ExistsTellsOnlyWithinTheScope) {
  file("picked/f");
  EXPECT_EQ(*call("exists", path("f")), true);
  // A missing path under the allowed folder answers false rather than an error, even below a
  // missing parent.
  EXPECT_EQ(*call("exists", path("missing/deeper")), false);
  // With "$HOME" the relative path resolves under the home folder, which the scope does not allow,
  // so it is forbidden.
  EXPECT_EQ(outcome(call("exists", Json{{"path", "f"}, {"options", {{"baseDir", "$HOME"}}}})), "forbidden path: f");
}

TEST_F(FsCommands, ArgumentsOfTheWrongKindAreRefused) {
  EXPECT_EQ(outcome(call("exists", Json::array())), "the arguments must be a JSON object");
  EXPECT_EQ(outcome(call("exists", Json::object())), "missing argument: path");
  EXPECT_EQ(outcome(call("exists", {{"path", 7}})), "path must be a text");
  // baseDir must start with "$". The name after it is lowercased and looked up, so "$NOWHERE" asks
  // for "nowhere".
  EXPECT_EQ(outcome(call("exists", path("f", {{"baseDir", "HOME"}}))),
            "baseDir must be a base-directory variable such as \"$HOME\": HOME");
  EXPECT_EQ(outcome(call("exists", path("f", {{"baseDir", "$NOWHERE"}}))), "unknown base directory: nowhere");
  // Options given as a string rather than an object are refused.
  EXPECT_EQ(outcome(call("read_file", path("f", "options"))), "options must be an object");
}

}  // namespace
}  // namespace shell::fs::testing
