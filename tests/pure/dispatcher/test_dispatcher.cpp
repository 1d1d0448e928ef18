/*
 * Tests dispatch_host_command on the three save-transaction commands, prepare, commit and discard,
 * each named in full. Each call is wrapped in a RecordedCall whose reply channel appends every
 * answer to a shared vector, so a test sees how many answers came and what they said. The fixture
 * gives each test a fresh temporary directory and an AppHandle whose runtime file scope allows the
 * destination file before any dispatch. The tests show that argument checks run before any
 * command, that unknown names are declined without an answer, and that known commands answer null
 * on success or an error sentence otherwise.
 */
#include "dispatcher/dispatcher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "fs_scope/runtime_scope.h"

namespace app_lib {
namespace {

using nlohmann::json;
using shell::ipc::Answer;
using shell::ipc::Bytes;
using shell::ipc::CommandCall;
using shell::ipc::Payload;

// A call whose answers are recorded, so a test sees how many there were and what they said.
struct RecordedCall {
  // Declared before call so it is initialised first: the reply lambda copies this pointer, and the
  // shared vector stays valid for both the lambda and the test.
  std::shared_ptr<std::vector<Answer>> answers = std::make_shared<std::vector<Answer>>();
  CommandCall call;

  RecordedCall(std::string name, Payload payload, shell::AppHandle app)
      : call{std::move(name), std::move(payload),
             shell::ipc::ReplyChannel([answers = answers](Answer answer) { answers->push_back(std::move(answer)); }),
             std::move(app)} {}
};

// mkdtemp replaces the trailing XXXXXX in place and creates the directory; without one no test can
// run, so the process aborts.
std::string fresh_directory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "parchmint-dispatch-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

class Dispatcher : public ::testing::Test {
 protected:
  Dispatcher() {
    // Only the destination is allowed; the temporary path is not added here.
    app.fs_scope = std::make_shared<shell::fs::RuntimeScope>();
    EXPECT_TRUE(app.fs_scope->allow_file(destination));
  }
  // Removes the directory with everything written into it.
  ~Dispatcher() override { std::filesystem::remove_all(directory); }

  // Dispatches and expects exactly one answer.
  Answer dispatch(std::string name, Payload payload) {
    RecordedCall recorded(std::move(name), std::move(payload), app);
    EXPECT_TRUE(dispatch_host_command(recorded.call));
    // Any other number of answers fails the test; with none, an empty Answer is returned so the
    // caller's checks still run.
    EXPECT_EQ(recorded.answers->size(), 1u);
    return recorded.answers->empty() ? Answer{} : std::move(recorded.answers->front());
  }
  // The argument object for the commands, with the destination and the given temporary path.
  json paths(const std::string& temporary) const { return {{"destinationPath", destination}, {"temporaryPath", temporary}}; }

  // Members initialise in declaration order, so directory exists before destination and temporary
  // are built from it.
  std::string directory = fresh_directory();
  std::string destination = directory + "/out.pdf";
  std::string temporary = directory + "/.out.pdf.parchmint-7f3a-B2.tmp";
  shell::AppHandle app;
};

TEST_F(Dispatcher, ArgumentErrorsNameTheFirstFailingKeyAndRunNothing) {
  const std::string prepare = "prepare_pdf_save_transaction";
  // The message names the first key the command is missing or cannot read, then the reason.
  const std::string invalid = "invalid args `destinationPath` for command `prepare_pdf_save_transaction`: ";
  // Builds the wrong-type message for destinationPath from a description of the value found.
  const auto type_error = [&](std::string_view found) {
    return invalid + "invalid type: " + std::string(found) + ", expected a string";
  };
  struct Case {
    std::string name;
    Payload payload;
    std::string expected;
  };
  // Payloads that are not objects, such as null, an array or a string, fail as a missing key, as
  // does a key spelt with a different case. A discard with destinationPath present names
  // temporaryPath, the next key it needs. Floating-point numbers print with a fraction and no
  // exponent, for example 1e2 as 100.0 and -2.5e-3 as -0.0025; 18446744073709551616 is past the
  // 64-bit range, so it reads as floating point.
  const Case cases[] = {
      {"commit_pdf_save_transaction", json::object(),
       "invalid args `destinationPath` for command `commit_pdf_save_transaction`: "
       "command commit_pdf_save_transaction missing required key destinationPath"},
      {prepare, json(nullptr), invalid + "command prepare_pdf_save_transaction missing required key destinationPath"},
      {prepare, json::parse(R"(["/a", "/b"])"),
       invalid + "command prepare_pdf_save_transaction missing required key destinationPath"},
      {prepare, json("destinationPath"),
       invalid + "command prepare_pdf_save_transaction missing required key destinationPath"},
      {prepare, json::parse(R"({"DestinationPath": "/a", "temporaryPath": "/b"})"),
       invalid + "command prepare_pdf_save_transaction missing required key destinationPath"},
      {prepare, shell::ipc::SegmentedBytes(Bytes{'{', '}'}),
       invalid + "command prepare_pdf_save_transaction expected a value for key destinationPath but the IPC call "
                 "used a bytes payload"},
      {"discard_pdf_save_transaction", json::parse(R"({"destinationPath": "/a"})"),
       "invalid args `temporaryPath` for command `discard_pdf_save_transaction`: "
       "command discard_pdf_save_transaction missing required key temporaryPath"},
      {"discard_pdf_save_transaction", json::parse(R"({"destinationPath": "/a", "temporaryPath": [1]})"),
       "invalid args `temporaryPath` for command `discard_pdf_save_transaction`: "
       "invalid type: sequence, expected a string"},
      {prepare, json::parse(R"({"destinationPath": null})"), type_error("null")},
      {prepare, json::parse(R"({"destinationPath": true, "temporaryPath": 1})"), type_error("boolean `true`")},
      {prepare, json::parse(R"({"destinationPath": false})"), type_error("boolean `false`")},
      {prepare, json::parse(R"({"destinationPath": 5})"), type_error("integer `5`")},
      {prepare, json::parse(R"({"destinationPath": -5})"), type_error("integer `-5`")},
      {prepare, json::parse(R"({"destinationPath": 18446744073709551615})"), type_error("integer `18446744073709551615`")},
      {prepare, json::parse(R"({"destinationPath": 1.5})"), type_error("floating point `1.5`")},
      {prepare, json::parse(R"({"destinationPath": 5.0})"), type_error("floating point `5.0`")},
      {prepare, json::parse(R"({"destinationPath": 1e2})"), type_error("floating point `100.0`")},
      {prepare, json::parse(R"({"destinationPath": -0.0})"), type_error("floating point `-0.0`")},
      {prepare, json::parse(R"({"destinationPath": -1.5})"), type_error("floating point `-1.5`")},
      {prepare, json::parse(R"({"destinationPath": -2.5e-3})"), type_error("floating point `-0.0025`")},
      {prepare, json::parse(R"({"destinationPath": -1e21})"), type_error("floating point `-1000000000000000000000.0`")},
      {prepare, json::parse(R"({"destinationPath": 1e-7})"), type_error("floating point `0.0000001`")},
      {prepare, json::parse(R"({"destinationPath": 0.1})"), type_error("floating point `0.1`")},
      {prepare, json::parse(R"({"destinationPath": 1e21})"), type_error("floating point `1000000000000000000000.0`")},
      {prepare, json::parse(R"({"destinationPath": 18446744073709551616})"),
       type_error("floating point `18446744073709552000.0`")},
      {prepare, json::parse(R"({"destinationPath": ["/a"]})"), type_error("sequence")},
      {prepare, json::parse(R"({"destinationPath": {"path": "/a"}})"), type_error("map")},
  };
  // A leftover temporary that a prepare would remove shows that no command ran.
  const std::string abandoned = directory + "/.out.pdf.parchmint-old.tmp";
  // Written before any dispatch; it is still there at the end only if no command ran.
  std::ofstream(abandoned) << "x";
  for (const auto& c : cases) {
    // Each case must yield exactly one answer: an error holding the expected text as a JSON
    // string.
    const auto answer = dispatch(c.name, c.payload);
    ASSERT_FALSE(answer.has_value()) << c.expected;
    EXPECT_EQ(answer.error(), json(c.expected));
  }
  EXPECT_TRUE(std::filesystem::exists(abandoned));
}

TEST_F(Dispatcher, OnlyTheWholeNamesAreRecognisedAndTheRestIsLeftUnanswered) {
  const std::string abandoned = directory + "/.out.pdf.parchmint-old.tmp";
  std::ofstream(abandoned) << "x";
  // Names match only whole and exactly, so a changed case, added spaces, a missing or extra
  // letter, the empty name and a plugin key all fail.
  for (const std::string name : {"Prepare_pdf_save_transaction", "prepare_pdf_save_transaction ",
                                 " prepare_pdf_save_transaction", "commit_pdf_save_transactio",
                                 "commit_pdf_save_transactions", "DISCARD_PDF_SAVE_TRANSACTION", "", "prepare",
                                 "plugin:fs|open"}) {
    RecordedCall declined(name, paths(temporary), app);
    // A declined name returns false and the reply channel is never called.
    EXPECT_FALSE(dispatch_host_command(declined.call)) << name;
    EXPECT_TRUE(declined.answers->empty()) << name;
  }
  EXPECT_TRUE(std::filesystem::exists(abandoned));
  // The declined calls did not add the temporary path to the scope.
  EXPECT_FALSE(app.fs_scope->is_allowed(temporary));
}

TEST_F(Dispatcher, AnswersNullOnSuccessAndTheSentenceOnFailure) {
  auto arguments = paths(temporary);
  arguments["extra"] = {1, 2, 3};  // other members change nothing
  // A successful prepare answers JSON null.
  EXPECT_EQ(dispatch("prepare_pdf_save_transaction", arguments), Answer{json(nullptr)});

  {
    // O_EXCL fails if the file already exists, so success shows that prepare did not create the
    // temporary itself.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "%PDF-1.7", 8), 8);
    close(fd);
  }
  // A commit missing its temporary path runs nothing, so the written temporary stays.
  EXPECT_FALSE(dispatch("commit_pdf_save_transaction", json{{"destinationPath", destination}}).has_value());
  EXPECT_TRUE(std::filesystem::exists(temporary));

  // A commit with both paths moves the temporary's content to the destination and answers null.
  const auto committed = dispatch("commit_pdf_save_transaction", paths(temporary));
  ASSERT_TRUE(committed.has_value());
  EXPECT_EQ(*committed, shell::ipc::Reply(json(nullptr)));
  std::ifstream in(destination);
  // The destination holds exactly the eight bytes written to the temporary.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "%PDF-1.7");

  // Committing the same temporary again is refused with this sentence.
  EXPECT_EQ(dispatch("commit_pdf_save_transaction", paths(temporary)),
            std::unexpected(json("Unable to flush the temporary PDF file")));
  // Discarding a temporary name that no prepare has seen is refused as not authorised.
  const auto refused = dispatch("discard_pdf_save_transaction", paths(directory + "/.out.pdf.parchmint-never.tmp"));
  EXPECT_EQ(refused, std::unexpected(json("The PDF save transaction is not authorized"))) << (refused ? json("ok") : refused.error()).dump();
  // Empty paths are refused as not absolute.
  EXPECT_EQ(dispatch("prepare_pdf_save_transaction", json{{"destinationPath", ""}, {"temporaryPath", ""}}),
            std::unexpected(json("PDF save transaction paths must be absolute")));
}

}  // namespace
}  // namespace app_lib
