/*
 * Tests read_store_file and write_store_file directly: pretty JSON written and read back, errors
 * that name the file, refusal to go through symbolic links, replacement of a temporary left by a
 * crash, and whole files after kills in the middle of a write. Each test puts its location under a
 * data/app.id folder in its own temporary folder. Writes go through a dot-prefixed .tmp file
 * beside the target, and the tests check that this file is gone afterwards.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <gtest/gtest.h>

#include "plugins/store/store_file.h"
#include "plugins/store/store_values.h"
#include "plugins/store/texts.h"
#include "temporary_folder.h"

namespace shell::store {
namespace {

using Json = nlohmann::json;
using Read = std::expected<std::optional<Json>, std::string>;
using testing::contents;
using testing::put;
using testing::TemporaryFolder;

StoreLocation at(const TemporaryFolder& folder, std::string_view page_path) {
  // The data directory lies below folder/data, which does not exist until a write creates it.
  return *locate_store(page_path, (folder.path() / "data" / "app.id").string());
}

TEST(StoreFile, WritesPrettyJsonThatReadsBack) {
  TemporaryFolder folder;
  auto location = at(folder, "nested/deeper/s.json");
  // A missing file reads as an empty optional, not as an error.
  EXPECT_EQ(read_store_file(location), Read(std::optional<Json>())) << "no file yet";
  Json values = {{"b", {{"x", 1}, {"list", {1, "two"}}}}, {"a", "é"}};
  auto entries = entries_of(values);
  // The text is built by the store's own counting path; keys come out sorted, a before b.
  ASSERT_TRUE(write_store_file(location, file_text(entries, file_size(entries))));
  EXPECT_EQ(contents(location.full()),
            "{\n  \"a\": \"é\",\n  \"b\": {\n    \"list\": [\n      1,\n      \"two\"\n    ],\n    \"x\": 1\n  }\n}");
  EXPECT_EQ(read_store_file(location), Read(std::optional(values)));
  // The temporary was renamed onto the target, so none is left behind.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "data/app.id/nested/deeper/.s.json.tmp"));
  struct stat seen {};
  ASSERT_EQ(stat((folder.path() / "data").c_str(), &seen), 0);
  // The write created the missing data folder with mode 0700.
  EXPECT_EQ(seen.st_mode & 0777, 0700u) << "a data directory the XDG rules make private";

  // A shorter second write replaces the whole file and leaves no tail of the longer one.
  ASSERT_TRUE(write_store_file(location, "{}"));
  EXPECT_EQ(contents(location.full()), "{}");
}

TEST(StoreFile, AFileThatIsNotAJsonObjectIsAnErrorNamingIt) {
  TemporaryFolder folder;
  auto location = at(folder, "s.json");
  std::filesystem::create_directories(folder.path() / "data/app.id");
  struct Case {
    std::string text;
    std::string_view sentence;
  };
  for (const Case& c : std::vector<Case>{{"{\"a\": 1", text::not_json},
                                          {"", text::not_json},
                                          {"[1, 2]", text::not_object},
                                          {"\"text\"", text::not_object},
                                          {"null", text::not_object}}) {
    put(location.full(), c.text);
    EXPECT_EQ(read_store_file(location), std::unexpected(std::string(c.sentence) + location.full())) << c.text;
    // A file that fails to read is left exactly as it was.
    EXPECT_EQ(contents(location.full()), c.text);
  }
  // Refused from its size, before a byte of it is read.
  std::filesystem::resize_file(location.full(), largest_store + 1);
  EXPECT_EQ(read_store_file(location), std::unexpected(std::string(text::file_too_large) + location.full()));

  std::filesystem::remove(location.full());
  std::filesystem::create_directory(location.full());
  EXPECT_EQ(read_store_file(location), std::unexpected(std::string(text::not_regular) + location.full()));
  // A folder standing at the file's path makes the write fail, and the folder stays.
  EXPECT_FALSE(write_store_file(location, "{}")) << "a folder is never replaced";
  EXPECT_TRUE(std::filesystem::is_directory(location.full()));
}

TEST(StoreFile, NeverReadsOrWritesThroughALink) {
  TemporaryFolder folder;
  auto outside = folder.path() / "outside";
  std::filesystem::create_directories(outside);
  std::filesystem::create_directories(folder.path() / "data/app.id");
  put(outside / "s.json", "{\"secret\": 1}");
  std::filesystem::create_directory_symlink(outside, folder.path() / "data/app.id/link");
  // A link at the file's own name, beside the link used as a folder above.
  std::filesystem::create_symlink(outside / "s.json", folder.path() / "data/app.id/file.json");

  auto through_folder = at(folder, "link/s.json");
  auto linked_file = at(folder, "file.json");
  std::string sentence(text::through_link);
  // A link anywhere in the path, folder or final name, fails with through_link and the full path.
  // The outside file keeps its text and no temporary appears beside it.
  EXPECT_EQ(read_store_file(through_folder), std::unexpected(sentence + through_folder.full()));
  EXPECT_EQ(write_store_file(through_folder, "{}"), std::unexpected(sentence + through_folder.full()));
  EXPECT_EQ(read_store_file(linked_file), std::unexpected(sentence + linked_file.full()));
  EXPECT_EQ(contents(outside / "s.json"), "{\"secret\": 1}");
  EXPECT_FALSE(std::filesystem::exists(outside / ".s.json.tmp"));

  put(folder.path() / "data/app.id/plain", "x");
  auto through_file = at(folder, "plain/s.json");
  // A plain file where a folder is needed gives not_a_directory on write.
  EXPECT_EQ(write_store_file(through_file, "{}"),
            std::unexpected(std::string(text::not_a_directory) + through_file.full()));
}

TEST(StoreFile, ATemporaryLeftByACrashIsReplacedNotFollowed) {
  TemporaryFolder folder;
  auto location = at(folder, "s.json");
  std::filesystem::create_directories(folder.path() / "data/app.id");
  put(folder.path() / "outside.json", "keep");
  // A link is planted at the temporary's name before the write.
  std::filesystem::create_symlink(folder.path() / "outside.json", folder.path() / "data/app.id/.s.json.tmp");
  // Succeeds because the link is replaced rather than written through.
  ASSERT_TRUE(write_store_file(location, Json{{"a", 1}}.dump(2)));
  EXPECT_EQ(contents(folder.path() / "outside.json"), "keep") << "a link at the temporary is not written through";
  EXPECT_EQ(read_store_file(location), Read(std::optional(Json{{"a", 1}})));

  // A half-written temporary is overwritten, not appended to.
  put(folder.path() / "data/app.id/.s.json.tmp", "{\"half\": ");
  ASSERT_TRUE(write_store_file(location, Json{{"a", 2}}.dump(2)));
  EXPECT_EQ(read_store_file(location), Read(std::optional(Json{{"a", 2}})));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "data/app.id/.s.json.tmp"));
}

TEST(StoreFile, AKillAtAnyMomentLeavesTheOldOrTheNewFileWhole) {
  TemporaryFolder folder;
  auto location = at(folder, "s.json");
  // Large enough that a write takes a while, so the kills land inside writes too.
  const std::string filler(1 << 18, 'x');
  auto started = std::chrono::steady_clock::now();
  // Generation -1 marks the starting file; this timed write sets the pace of the kills.
  ASSERT_TRUE(write_store_file(location, Json{{"generation", -1}, {"filler", filler}}.dump(2)));
  // The kills come after one to four writes' time, however busy the machine is.
  auto one_write = std::chrono::steady_clock::now() - started;
  int advanced = 0;
  for (int round = 0; round < 30; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child writes forever with rising generations and is only stopped by SIGKILL, so it
      // never returns into the test framework.
      for (int generation = 0;; ++generation)
        (void)write_store_file(location, Json{{"generation", generation}, {"filler", filler}}.dump(2));
    }
    // Sleeps one to four writes' time, cycling with the round, plus 300 µs per round: 8.7 ms extra
    // by round 29.
    std::this_thread::sleep_for(one_write * (1 + round % 4) + std::chrono::microseconds(300 * round));
    kill(child, SIGKILL);
    // Reaps the child before reading, so no write can still be running.
    waitpid(child, nullptr, 0);
    auto values = read_store_file(location);
    ASSERT_TRUE(values) << "round " << round << ": " << values.error();
    // Wherever the kill landed, the file must parse as a whole object with a generation.
    ASSERT_TRUE(*values && (**values).contains("generation")) << "round " << round;
    // Counts the rounds in which at least one of the child's writes finished.
    if ((**values)["generation"] != -1) ++advanced;
  }
  EXPECT_GT(advanced, 0) << "the writer never got as far as a whole write";
}

}  // namespace
}  // namespace shell::store
