/*
 * Exercises Store over a real file in a temporary folder: file values merged over defaults, reset,
 * clear and reload, the autosave pause, saves run on the disk thread, and the size cap. The
 * StoreTest fixture gives each test a fresh location and its own DiskQueue. Tests turn the GLib
 * main loop so that autosave timers fire, and call wait_for_writes so queued disk jobs finish
 * before the file is inspected. Several tests hold the disk queue with a job that waits on a
 * promise, to see which values a save captures and when it writes them.
 */
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <glib.h>
#include <gtest/gtest.h>

#include "plugins/store/store.h"
#include "plugins/store/store_file.h"
#include "plugins/store/texts.h"
#include "temporary_folder.h"

namespace shell::store {
namespace {

using Json = nlohmann::json;
using Read = std::expected<std::optional<Json>, std::string>;
using namespace std::chrono_literals;
using testing::contents;
using testing::put;
using testing::TemporaryFolder;

// Relies on "s.json" always locating. The data directory, app.id below the folder, need not exist
// yet.
StoreLocation at(const TemporaryFolder& folder) { return *locate_store("s.json", (folder.path() / "app.id").string()); }

Json values_of(const Store& store) {
  Json values = Json::object();
  // Builds a plain object from the entries so that comparisons ignore how the store holds each
  // value.
  for (const auto& [key, value] : store.entries()) values[key] = value->json;
  return values;
}

// Turns the main loop, as the running shell does between calls, for the span or until `done` holds.
bool turn_main_loop(std::chrono::milliseconds span, const std::function<bool()>& done = [] { return false; }) {
  auto until = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < until) {
    // Drains every ready event without blocking before the condition is checked, so due timers and
    // their callbacks have run.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (done()) return true;
    // Sleeps 2 ms between passes instead of blocking in the context, so the deadline is checked at
    // least that often.
    g_usleep(2000);
  }
  // False means the span ran out without done ever holding.
  return false;
}

bool written(const StoreLocation& location, const Json& values) {
  // Compares against the file as read back, so an absent file (empty optional) and a read error
  // both count as not written.
  return read_store_file(location) == Read(std::optional(values));
}

class StoreTest : public ::testing::Test {
 protected:
  std::expected<std::unique_ptr<Store>, std::string> load(StoreOptions options) {
    return Store::load(location, std::move(options), disk);
  }
  TemporaryFolder folder;
  // Declared after folder, so member order guarantees that the folder's path exists when the
  // location is built from it.
  StoreLocation location = at(folder);
  // Shared with each loaded store; waiting on this same queue tells the test that the store's
  // writes have finished.
  std::shared_ptr<fs::DiskQueue> disk = std::make_shared<fs::DiskQueue>();
};

TEST_F(StoreTest, TheFileComesOverTheDefaults) {
  StoreOptions options{Json{{"theme", "light"}, {"size", 1}}, std::nullopt};
  auto fresh = load(options);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(values_of(**fresh), options.defaults);
  // Destroying the store is when unsaved changes would be written; with none, the check below
  // finds no file.
  fresh->reset();  // the store goes
  wait_for_writes(*disk);
  EXPECT_FALSE(std::filesystem::exists(location.full())) << "loading writes nothing";

  ASSERT_TRUE(write_store_file(location, Json{{"theme", "dark"}, {"extra", true}}.dump(2)));
  auto loaded = load(options);
  ASSERT_TRUE(loaded);
  // The file's theme wins over the default, a default missing from the file stays, and a key found
  // only in the file is kept.
  EXPECT_EQ(values_of(**loaded), (Json{{"theme", "dark"}, {"size", 1}, {"extra", true}}));

  ASSERT_TRUE((*loaded)->set("theme", "blue"));
  (*loaded)->reset();
  // reset goes back to the defaults, dropping both the set value and the file's extra key.
  EXPECT_EQ(values_of(**loaded), options.defaults);
  (*loaded)->clear();
  EXPECT_EQ(values_of(**loaded), Json::object());
  // reload reads the file again and merges it over the defaults, undoing both reset and clear.
  ASSERT_TRUE((*loaded)->reload());
  EXPECT_EQ(values_of(**loaded), (Json{{"theme", "dark"}, {"size", 1}, {"extra", true}}));
  EXPECT_FALSE((*loaded)->has_unsaved_changes()) << "reloaded is what the file says";
}

TEST_F(StoreTest, ADamagedFileFailsTheLoadAndIsNeverOverwritten) {
  std::filesystem::create_directories(location.data_directory);
  put(location.full(), "{\"theme\": ");
  // The error is a fixed sentence followed by the full path.
  EXPECT_EQ(load(StoreOptions{Json{{"theme", "light"}}}), std::unexpected(std::string(text::not_json) + location.full()));
  // The loop is turned and the disk drained so that any write the failed load had queued would
  // have landed before the file is compared.
  turn_main_loop(200ms);
  wait_for_writes(*disk);
  EXPECT_EQ(contents(location.full()), "{\"theme\": ");

  ASSERT_TRUE(write_store_file(location, Json{{"a", 1}}.dump(2)));
  auto store = load(StoreOptions{});
  ASSERT_TRUE(store);
  ASSERT_TRUE((*store)->set("a", 2));
  // Valid JSON that is not an object.
  put(location.full(), "[]");
  EXPECT_EQ((*store)->reload(), std::unexpected(std::string(text::not_object) + location.full()));
  EXPECT_EQ(values_of(**store), (Json{{"a", 2}})) << "a failed reload keeps the values";
}

TEST_F(StoreTest, AutosaveWritesOnceTheChangesPauseAndSaveWritesAtOnce) {
  // Autosave after a 300 ms pause.
  auto store = load(StoreOptions{Json::object(), 300ms});
  ASSERT_TRUE(store);
  // Changes closer together than the pause keep pushing the write back.
  for (int i = 0; i < 6; ++i) {
    // Six changes 60 ms apart span about 360 ms, but no gap reaches 300 ms, so the timer never
    // gets to fire.
    ASSERT_TRUE((*store)->set("n", i));
    turn_main_loop(60ms);
  }
  wait_for_writes(*disk);
  // wait_for_writes only drains queued jobs; the file is absent because no timer has fired to
  // queue one.
  EXPECT_FALSE(std::filesystem::exists(location.full()));
  // The last set restarted the 300 ms pause; within 5 s the timer fires and the file holds the
  // final value, 5.
  EXPECT_TRUE(turn_main_loop(5s, [&] { return written(location, Json{{"n", 5}}); }));
  EXPECT_FALSE((*store)->has_unsaved_changes());

  ASSERT_TRUE((*store)->set("n", 6));
  (*store)->save();
  wait_for_writes(*disk);
  EXPECT_TRUE(written(location, Json{{"n", 6}}));
  EXPECT_TRUE((*store)->erase("n"));
  // Erasing an absent key reports false.
  EXPECT_FALSE((*store)->erase("n"));
  EXPECT_TRUE(turn_main_loop(5s, [&] { return written(location, Json::object()); }));
}

TEST_F(StoreTest, WithoutAutosaveChangesWaitForSaveOrTheStoresEnd) {
  {
    auto store = load(StoreOptions{Json::object(), std::nullopt});
    ASSERT_TRUE(store);
    ASSERT_TRUE((*store)->set("kept", "at the end"));
    // With autosave off there is no timer, so 250 ms of loop time queues nothing.
    turn_main_loop(250ms);
    wait_for_writes(*disk);
    EXPECT_FALSE(std::filesystem::exists(location.full()));
  }
  // Leaving the scope destroyed the store, which queued its unsaved values; waiting here lets that
  // write finish.
  wait_for_writes(*disk);
  EXPECT_TRUE(written(location, Json{{"kept", "at the end"}}));

  put(location.full(), "{\"edited\": \"by hand\"}");
  { auto unchanged = load(StoreOptions{}); }
  wait_for_writes(*disk);
  EXPECT_EQ(contents(location.full()), "{\"edited\": \"by hand\"}") << "a store without changes writes nothing";
}

// The disk is held busy by a job of the test: a save still returns at once, writes the values of
// its moment on the disk thread, and a reload waits for it.
TEST_F(StoreTest, ASaveWritesTheValuesOfItsMomentOnTheDiskThread) {
  auto store = load(StoreOptions{Json::object(), std::nullopt});
  ASSERT_TRUE(store);
  std::promise<void> release;
  // While this job waits, the save queued after it cannot run.
  disk->run([held = release.get_future().share()] { held.wait(); });
  ASSERT_TRUE((*store)->set("n", 1));
  std::promise<std::thread::id> writer;
  (*store)->save([&](std::expected<void, std::string> result) {
    EXPECT_TRUE(result);
    writer.set_value(std::this_thread::get_id());
  });
  // These changes come after the save call and must not reach its write, so the file ends up with
  // n = 1.
  ASSERT_TRUE((*store)->set("n", 2));
  ASSERT_TRUE((*store)->set("later", true));
  EXPECT_FALSE(std::filesystem::exists(location.full())) << "nothing written while the disk is busy";
  release.set_value();
  // Blocks until the save callback runs; its thread id differs from the test's, so the callback
  // ran on the disk thread.
  EXPECT_NE(writer.get_future().get(), std::this_thread::get_id());
  EXPECT_TRUE(written(location, Json{{"n", 1}}));
  EXPECT_EQ(values_of(**store), (Json{{"later", true}, {"n", 2}}));

  // Saves made while the write waits join it: one write of the newest values answers them all.
  std::promise<void> busy;
  disk->run([held = busy.get_future().share()] { held.wait(); });
  std::promise<bool> first, second;
  (*store)->save([&](std::expected<void, std::string> result) { first.set_value(result.has_value()); });
  // Changed between the two saves. The file below shows n = 3, so the single joined write took the
  // values of the later save.
  ASSERT_TRUE((*store)->set("n", 3));
  (*store)->save([&](std::expected<void, std::string> result) { second.set_value(result.has_value()); });
  busy.set_value();
  EXPECT_TRUE(first.get_future().get());
  EXPECT_TRUE(second.get_future().get());
  EXPECT_TRUE(written(location, Json{{"later", true}, {"n", 3}}));
  // Set in memory only; the save below must write n = 2 for the reload to find it.
  ASSERT_TRUE((*store)->set("n", 2));

  // Released a moment after the reload has begun, so that a reload not waiting would read the old file.
  std::promise<void> again;
  disk->run([held = again.get_future().share()] { held.wait(); });
  (*store)->save();
  // Releases the held job 100 ms later, by which time reload has begun on this thread.
  std::thread releaser([&] {
    std::this_thread::sleep_for(100ms);
    again.set_value();
  });
  // reload must wait for the pending save; a reload that did not wait would read n = 3 and fail
  // the check below.
  ASSERT_TRUE((*store)->reload());
  releaser.join();
  EXPECT_EQ(values_of(**store), (Json{{"later", true}, {"n", 2}})) << "the reload read the second save";
}

// Each change counts what it adds to the file; one that would pass the largest store is refused
// and changes nothing, and a replaced or removed value gives its room back.
TEST_F(StoreTest, AChangeThatWouldMakeTheFileTooLargeIsRefused) {
  // The default entry "d" also counts toward the size.
  auto store = load(StoreOptions{Json{{"d", "default"}}, std::nullopt});
  ASSERT_TRUE(store);
  // Leaves about 100 bytes for the braces, indentation, key, quotes and the default entry.
  ASSERT_TRUE((*store)->set("a", std::string(largest_store - 100, 'a')));
  const std::size_t before = (*store)->size();
  ASSERT_LE(before, largest_store);
  // before plus this many characters already equals largest_store, so the key b and its quotes
  // push the file over.
  const std::string past(largest_store - before, 'b');  // with its key and quotes, past the largest
  EXPECT_EQ((*store)->set("b", past), std::unexpected(std::string(text::store_too_large) + location.full()));
  // A refused change leaves both the size and the values as they were.
  EXPECT_EQ((*store)->size(), before);
  EXPECT_EQ((*store)->get("b"), nullptr);
  // A further entry adds 11 bytes beyond its text: ",\n" 2, indent 2, "b" in quotes 3, ": " 2 and
  // the value's two quotes 2. Subtracting 11 therefore lands exactly on largest_store.
  EXPECT_TRUE((*store)->set("b", std::string(largest_store - before - 11, 'b'))) << "exactly the largest store";
  EXPECT_EQ((*store)->size(), largest_store);
  EXPECT_TRUE((*store)->set("a", "small")) << "a replaced value's room counts";
  // With a shrunk to five characters, there is room again for the same value that was refused
  // above.
  EXPECT_TRUE((*store)->set("c", past));
  (*store)->reset();
  // The newline, quote and control character count as their escaped forms in the file.
  ASSERT_TRUE((*store)->set("escaped", "\n\"\x01"));
  ASSERT_TRUE((*store)->set("nested", Json{{"x", {1, 2.5, nullptr}}}));
  EXPECT_TRUE((*store)->erase("d"));
  const std::size_t counted = (*store)->size();
  (*store)->save();
  wait_for_writes(*disk);
  // The size counted change by change equals the bytes actually written, escapes and nesting
  // included.
  EXPECT_EQ(counted, contents(location.full()).size()) << "the count is the written file's size";
}

}  // namespace
}  // namespace shell::store
