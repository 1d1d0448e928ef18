#include <chrono>
#include <functional>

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

StoreLocation at(const TemporaryFolder& folder) { return *locate_store("s.json", (folder.path() / "app.id").string()); }

// Turns the main loop, as the running shell does between calls, for the span or until `done` holds.
bool turn_main_loop(std::chrono::milliseconds span, const std::function<bool()>& done = [] { return false; }) {
  auto until = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < until) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (done()) return true;
    g_usleep(2000);
  }
  return false;
}

bool written(const StoreLocation& location, const Json& values) {
  return read_store_file(location) == Read(std::optional(values));
}

TEST(Store, TheFileComesOverTheDefaults) {
  TemporaryFolder folder;
  auto location = at(folder);
  StoreOptions options{Json{{"theme", "light"}, {"size", 1}}, std::nullopt};
  auto fresh = Store::load(location, options);
  ASSERT_TRUE(fresh);
  EXPECT_EQ((*fresh)->values(), options.defaults);
  EXPECT_FALSE(std::filesystem::exists(location.full())) << "loading writes nothing";

  ASSERT_TRUE(write_store_file(location, Json{{"theme", "dark"}, {"extra", true}}));
  auto loaded = Store::load(location, options);
  ASSERT_TRUE(loaded);
  EXPECT_EQ((*loaded)->values(), (Json{{"theme", "dark"}, {"size", 1}, {"extra", true}}));

  (*loaded)->set("theme", "blue");
  (*loaded)->reset();
  EXPECT_EQ((*loaded)->values(), options.defaults);
  (*loaded)->clear();
  EXPECT_EQ((*loaded)->values(), Json::object());
  ASSERT_TRUE((*loaded)->reload());
  EXPECT_EQ((*loaded)->values(), (Json{{"theme", "dark"}, {"size", 1}, {"extra", true}}));
  EXPECT_FALSE((*loaded)->has_unsaved_changes()) << "reloaded is what the file says";
}

TEST(Store, ADamagedFileFailsTheLoadAndIsNeverOverwritten) {
  TemporaryFolder folder;
  auto location = at(folder);
  std::filesystem::create_directories(location.data_directory);
  put(location.full(), "{\"theme\": ");
  EXPECT_EQ(Store::load(location, StoreOptions{Json{{"theme", "light"}}}),
            std::unexpected(std::string(text::not_json) + location.full()));
  turn_main_loop(200ms);
  EXPECT_EQ(contents(location.full()), "{\"theme\": ");

  ASSERT_TRUE(write_store_file(location, Json{{"a", 1}}));
  auto store = Store::load(location, StoreOptions{});
  ASSERT_TRUE(store);
  (*store)->set("a", 2);
  put(location.full(), "[]");
  EXPECT_EQ((*store)->reload(), std::unexpected(std::string(text::not_object) + location.full()));
  EXPECT_EQ((*store)->values(), (Json{{"a", 2}})) << "a failed reload keeps the values";
}

TEST(Store, AutosaveWritesOnceTheChangesPauseAndSaveWritesAtOnce) {
  TemporaryFolder folder;
  auto location = at(folder);
  auto store = Store::load(location, StoreOptions{Json::object(), 300ms});
  ASSERT_TRUE(store);
  // Changes closer together than the pause keep pushing the write back.
  for (int i = 0; i < 6; ++i) {
    (*store)->set("n", i);
    turn_main_loop(60ms);
  }
  EXPECT_FALSE(std::filesystem::exists(location.full()));
  EXPECT_TRUE(turn_main_loop(5s, [&] { return written(location, Json{{"n", 5}}); }));
  EXPECT_FALSE((*store)->has_unsaved_changes());

  (*store)->set("n", 6);
  ASSERT_TRUE((*store)->save());
  EXPECT_TRUE(written(location, Json{{"n", 6}}));
  EXPECT_TRUE((*store)->erase("n"));
  EXPECT_FALSE((*store)->erase("n"));
  EXPECT_TRUE(turn_main_loop(5s, [&] { return written(location, Json::object()); }));
}

TEST(Store, WithoutAutosaveChangesWaitForSaveOrTheStoresEnd) {
  TemporaryFolder folder;
  auto location = at(folder);
  {
    auto store = Store::load(location, StoreOptions{Json::object(), std::nullopt});
    ASSERT_TRUE(store);
    (*store)->set("kept", "at the end");
    turn_main_loop(250ms);
    EXPECT_FALSE(std::filesystem::exists(location.full()));
  }
  EXPECT_TRUE(written(location, Json{{"kept", "at the end"}}));

  put(location.full(), "{\"edited\": \"by hand\"}");
  { auto unchanged = Store::load(location, StoreOptions{}); }
  EXPECT_EQ(contents(location.full()), "{\"edited\": \"by hand\"}") << "a store without changes writes nothing";
}

}  // namespace
}  // namespace shell::store
