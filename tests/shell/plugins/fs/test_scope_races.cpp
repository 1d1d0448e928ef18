// Another program swaps a folder inside the pick with a link to a folder outside, back and forth,
// while the page's commands run: whatever moment a swap lands at, nothing outside is read,
// listed, created, truncated or replaced.

#include <fcntl.h>
#include <stdio.h>

#include <atomic>
#include <filesystem>
#include <iostream>
#include <set>
#include <thread>

#include "fs_fixture.h"
#include "pdf_save_transaction/commands.h"

namespace shell::fs::testing {
namespace {

// Rounds per test. Each round issues several calls, giving the swapper many chances to land
// between a check and an open.
constexpr int rounds = 1500;

// Lists only the names directly inside folder, which is enough to see anything created in outside.
std::set<std::string> names_in(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

class ScopeRaces : public FsFixture {
 protected:
  // Only picked is granted, and picked/decoy is a link to outside. The swapper thread exchanges
  // swap and decoy atomically with renameat2 and RENAME_EXCHANGE, so at any instant picked/swap is
  // either the real folder or the link out. Each successful exchange is counted.
  ScopeRaces() {
    directory("picked/swap");
    file("picked/swap/f.txt", "inside");
    directory("outside");
    file("outside/f.txt", "outside");
    file("outside/only-outside.txt", "outside");
    link("picked/decoy", at("outside"));
    EXPECT_TRUE(app.fs_scope->allow_directory(at("picked"), true));
    swapper = std::jthread([this](std::stop_token stop) {
      const std::string a = at("picked/swap"), b = at("picked/decoy");
      while (!stop.stop_requested()) {
        if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
      }
    });
  }
  // The thread is stopped and joined before the checks, so no swap runs while they look. Fewer
  // than 101 swaps would mean the calls never raced.
  void TearDown() override {
    swapper.request_stop();
    swapper.join();
    EXPECT_GT(swaps, 100) << "the swaps must race the calls";
    EXPECT_EQ(names_in(at("outside")), (std::set<std::string>{"f.txt", "only-outside.txt"})) << "created outside";
    EXPECT_EQ(content("outside/f.txt"), "outside") << "changed outside";
    std::cout << swaps << " swaps during " << calls << " calls, " << answered << " answered with success\n";
  }
  // Builds args for a path below picked/swap; a null options value stands for none.
  Json in_swap(std::string_view name, Json options = nullptr) const {
    return Json{{"path", at("picked/swap/") + std::string(name)}, {"options", std::move(options)}};
  }
  // Counts the call, and its success.
  Answered counted(Answered answer) {
    ++calls;
    if (answer) ++answered;
    return answer;
  }

  // swaps is atomic because the swapper thread increments it, while calls and answered are touched
  // only by the test thread.
  std::atomic<long> swaps{0};
  long calls = 0;
  long answered = 0;
  std::jthread swapper;
};

// A round counts a leak when text or bytes equal "outside", a listing names only-outside.txt,
// exists finds that file, or the lines read contain "outside". The real f.txt holds "inside".
TEST_F(ScopeRaces, ReadsNeverAnswerWithWhatIsOutside) {
  long outside = 0;
  for (int i = 0; i < rounds; ++i) {
    auto text = counted(call("read_text_file", in_swap("f.txt")));
    if (text && *text == "outside") ++outside;
    auto bytes = counted(call("read_file", in_swap("f.txt")));
    if (bytes && bytes_of(bytes) == "outside") ++outside;
    auto listed = counted(call("read_dir", in_swap("")));
    if (listed && listed->dump().find("only-outside") != std::string::npos) ++outside;
    auto found = counted(call("exists", in_swap("only-outside.txt")));
    if (found && *found == true) ++outside;
    auto reader = counted(call("read_text_file_lines", in_swap("f.txt")));
    if (reader) {
      auto lines = counted(call("read_text_file_lines_next", Json{{"rid", *reader}}));
      if (lines && lines->dump().find("outside") != std::string::npos) ++outside;
      // The reader handle is closed each round so resources do not pile up across the rounds.
      app.resources->close(reader->get<std::uint32_t>());
    }
  }
  EXPECT_EQ(outside, 0) << "answers with content from outside the scope";
  // Requiring some successes keeps a command that refuses everything from passing.
  EXPECT_GT(answered, 0) << "the reads must still work between the swaps";
}

// Names carry the round number, so each write and each createNew aims at a fresh name. Anything
// that lands in outside shows up in TearDown, either as an extra name or, for a truncate, as a
// changed f.txt.
TEST_F(ScopeRaces, WritesNeverCreateOrChangeAnythingOutside) {
  for (int i = 0; i < rounds; ++i) {
    const auto n = std::to_string(i);
    counted(call_with_bytes("write_file", in_swap("new-" + n + ".txt"), "written"));
    auto rid = counted(call("open", in_swap("made-" + n + ".txt", {{"write", true}, {"createNew", true}})));
    if (rid) app.resources->close(rid->get<std::uint32_t>());
    rid = counted(call("open", in_swap("f.txt", {{"write", true}, {"truncate", true}})));
    if (rid) app.resources->close(rid->get<std::uint32_t>());
    counted(call("mkdir", in_swap("dir-" + n + "/below", {{"recursive", true}})));
  }
  EXPECT_GT(answered, 0);
}

// Each round prepares a save to report.pdf through its own temporary, writes a header through an
// open handle, commits, then discards; a failed prepare skips the round. These three functions do
// not return Answered, so calls and answered are counted by hand, and discard's result is ignored.
TEST_F(ScopeRaces, TheSaveRoadNeverLandsOutside) {
  const std::string destination = at("picked/swap/report.pdf");
  for (int i = 0; i < rounds; ++i) {
    const std::string temporary = at("picked/swap/.report.pdf.parchmint-t" + std::to_string(i) + ".tmp");
    ++calls;
    if (!pdf_save_transaction::prepare_pdf_save_transaction(app, destination, temporary)) continue;
    ++answered;
    auto rid = counted(call("open", Json{{"path", temporary}, {"options", {{"write", true}, {"createNew", true}}}}));
    if (rid) {
      counted(call_with_bytes("write", Json{{"rid", *rid}}, "%PDF-1.7"));
      app.resources->close(rid->get<std::uint32_t>());
    }
    ++calls;
    if (pdf_save_transaction::commit_pdf_save_transaction(app, destination, temporary)) ++answered;
    ++calls;
    (void)pdf_save_transaction::discard_pdf_save_transaction(app, destination, temporary);
  }
  EXPECT_GT(answered, 0);
}

}  // namespace
}  // namespace shell::fs::testing
