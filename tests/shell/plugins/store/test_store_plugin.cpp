// The store commands as the page calls them, over a real data directory in a temporary folder.
#include <cstdlib>
#include <future>

#include <gtest/gtest.h>

#include "../../core/fixture_runtime.h"
#include "core/resource_table.h"
#include "core/resources_module.h"
#include "plugins/builtin/builtin_plugins.h"
#include "plugins/store/texts.h"
#include "temporary_folder.h"

namespace shell::plugins {
namespace {

using Json = nlohmann::json;
using core::testing::call;
using core::testing::FixtureRuntime;
using store::testing::contents;
using store::testing::put;
using store::testing::TemporaryFolder;

class StorePluginTest : public ::testing::Test {
 protected:
  // Points XDG_DATA_HOME at the temporary folder before either module starts, so every store lands
  // below it.
  StorePluginTest() : runtime_(false) {
    setenv("XDG_DATA_HOME", folder_.path().c_str(), 1);
    EXPECT_TRUE(resources_->start(runtime_));
    EXPECT_TRUE(plugin_->start(runtime_));
  }

  // Runs a command on the store plugin and returns its JSON answer or error.
  core::testing::JsonAnswer run(std::string_view command, Json args) { return call(*plugin_, runtime_, command, std::move(args)); }
  // "save" answers from the disk thread once the file is written.
  core::testing::JsonAnswer save(Json args) {
    // The answer is set from whatever thread the reply channel is called on, and waited for here.
    std::promise<ipc::Answer> answered;
    auto answer = answered.get_future();
    ipc::CommandCall request{"plugin:store|save", std::move(args),
                             ipc::ReplyChannel([&](ipc::Answer a) { answered.set_value(std::move(a)); }), runtime_.handle()};
    const app::ScopeEntries none;
    (*plugin_->command("save"))(request, app::CallContext{runtime_, "main", "main", none, none});
    // The channel captures locals by reference, so this wait must finish before the function
    // returns.
    auto got = answer.get();
    if (!got) return std::unexpected(got.error());
    return std::get<Json>(*got);
  }
  // The app id folder below XDG_DATA_HOME, where the plugin places its stores.
  std::filesystem::path data() const { return folder_.path() / "app.parchmint.desktop"; }

  // Declared first, so it is destroyed last, after the plugins and runtime that use it.
  TemporaryFolder folder_;
  FixtureRuntime runtime_;
  std::unique_ptr<app::Plugin> resources_ = core::make_resources_module();
  std::unique_ptr<app::Plugin> plugin_ = make_store_plugin();
};

TEST_F(StorePluginTest, OneStorePerFileHoweverOftenItIsLoaded) {
  auto rid = run("load", {{"path", "settings.json"}, {"options", {{"defaults", {{"zoom", 1}}}, {"autoSave", false}}}});
  ASSERT_TRUE(rid) << rid.error();
  // Different spellings of the same file fold to one location and answer the same rid.
  EXPECT_EQ(run("load", {{"path", "./settings.json"}}), rid);
  EXPECT_EQ(run("load", {{"path", (data() / "settings.json").string()}}), rid);
  EXPECT_EQ(run("get_store", {{"path", "settings.json"}}), rid);
  // get_store only finds an open store; for one not open it answers null.
  EXPECT_EQ(run("get_store", {{"path", "other.json"}}), Json(nullptr));

  Json store = {{"rid", *rid}};
  // get answers a pair: the value and whether the key was found.
  EXPECT_EQ(run("get", {{"rid", *rid}, {"key", "zoom"}}), Json::array({1, true}));
  EXPECT_EQ(run("get", {{"rid", *rid}, {"key", "nothing"}}), Json::array({nullptr, false}));
  EXPECT_EQ(run("set", {{"rid", *rid}, {"key", "window"}, {"value", {{"width", 900}, {"maximized", true}}}}), Json(nullptr));
  // With no value argument the key is still stored, so has reports true below.
  EXPECT_EQ(run("set", {{"rid", *rid}, {"key", "gone"}}), Json(nullptr)) << "a value the page left undefined";
  EXPECT_EQ(run("has", {{"rid", *rid}, {"key", "gone"}}), Json(true));
  EXPECT_EQ(run("delete", {{"rid", *rid}, {"key", "gone"}}), Json(true));
  EXPECT_EQ(run("delete", {{"rid", *rid}, {"key", "gone"}}), Json(false));
  // Keys come sorted, and values and entries follow the same order.
  EXPECT_EQ(run("keys", store), Json::array({"window", "zoom"}));
  EXPECT_EQ(run("values", store), Json::array({{{"maximized", true}, {"width", 900}}, 1}));
  EXPECT_EQ(run("entries", store), Json::array({Json::array({"window", {{"maximized", true}, {"width", 900}}}), Json::array({"zoom", 1})}));
  EXPECT_EQ(run("length", store), Json(2));
  EXPECT_FALSE(std::filesystem::exists(data() / "settings.json")) << "autosave is off for this store";

  // Closing the resource writes the store out; the next load is a new store over that file.
  EXPECT_EQ(call(*resources_, runtime_, "close", store), Json(nullptr));
  EXPECT_EQ(run("get_store", {{"path", "settings.json"}}), Json(nullptr));
  // The closed rid is now unknown; the error is a fixed sentence followed by the number.
  EXPECT_EQ(run("length", store), std::unexpected(Json(std::string(store::text::unknown_store) + std::to_string(rid->get<int>()))));
  auto again = run("load", {{"path", "settings.json"}});
  ASSERT_TRUE(again);
  // A fresh load gets a new rid and reads the values the close wrote.
  EXPECT_NE(again, rid);
  EXPECT_EQ(run("get", {{"rid", *again}, {"key", "window"}}), Json::array({{{"maximized", true}, {"width", 900}}, true}));
}

TEST_F(StorePluginTest, TheApplicationsExitWritesEveryStoreWithChanges) {
  auto first = run("load", {{"path", "a.json"}, {"options", {{"autoSave", false}}}});
  // A 60-second autosave pause, so no timer fires during the test.
  auto second = run("load", {{"path", "deeper/b.json"}, {"options", {{"autoSave", 60000}}}});
  ASSERT_TRUE(first && second);
  run("set", {{"rid", *first}, {"key", "k"}, {"value", "one"}});
  run("set", {{"rid", *second}, {"key", "k"}, {"value", "two"}});
  // The files are read straight after exit with no wait, so exit must finish the writes before it
  // returns.
  plugin_->exit(runtime_);
  // Two-space pretty print, with no newline at the end.
  EXPECT_EQ(contents(data() / "a.json"), "{\n  \"k\": \"one\"\n}");
  EXPECT_EQ(contents(data() / "deeper/b.json"), "{\n  \"k\": \"two\"\n}");
}

TEST_F(StorePluginTest, RefusesBadPathsOptionsAndIds) {
  std::filesystem::create_directories(data());
  // A link inside the data directory that points back up to the folder above it.
  std::filesystem::create_directory_symlink(folder_.path(), data() / "up");
  put(data() / "damaged.json", "{oops");
  std::string outside(store::text::outside_data_directory);
  struct Case {
    Json args;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {{{"path", "../escape.json"}}, outside + "../escape.json"},
           {{{"path", "/tmp/escape.json"}}, outside + "/tmp/escape.json"},
           {{{"path", "up/escape.json"}}, std::string(store::text::through_link) + (data() / "up/escape.json").string()},
           {{{"path", "damaged.json"}}, std::string(store::text::not_json) + (data() / "damaged.json").string()},
           {{{"path", 5}}, "path must be a text"},
           {{{"path", "s.json"}, {"options", 1}}, std::string(store::text::options_not_object)},
           {{{"path", "s.json"}, {"options", {{"defaults", {1, 2}}}}}, std::string(store::text::defaults_not_object)},
           {{{"path", "s.json"}, {"options", {{"autoSave", -1}}}}, std::string(store::text::bad_autosave)},
           {{{"path", "s.json"}, {"options", {{"autoSave", 2.5}}}}, std::string(store::text::bad_autosave)},
           {{{"path", "s.json"}, {"options", {{"autoSave", "yes"}}}}, std::string(store::text::bad_autosave)},
       }) {
    // Each load is refused with exactly its own error text.
    EXPECT_EQ(run("load", c.args), std::unexpected(Json(c.error))) << c.args.dump();
  }
  // get_store checks the path just as load does.
  EXPECT_EQ(run("get_store", {{"path", "../escape.json"}}), std::unexpected(Json(outside + "../escape.json")));
  EXPECT_EQ(contents(data() / "damaged.json"), "{oops");
  // No refused path wrote anything outside the data directory.
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "escape.json"));

  // A resource of another kind is no store.
  struct Other : core::Resource {};
  // Added straight to the resource table; its rid is not a store.
  auto other = runtime_.handle().resources->add(std::make_shared<Other>());
  EXPECT_EQ(run("get", {{"rid", other}, {"key", "k"}}),
            std::unexpected(Json(std::string(store::text::unknown_store) + std::to_string(other))));
  auto rid = run("load", {{"path", "s.json"}});
  ASSERT_TRUE(rid);
  EXPECT_EQ(run("get", {{"rid", *rid}}), std::unexpected(Json("missing argument: key")));
  // An explicit save writes even a store with no changes, giving "{}".
  EXPECT_EQ(save({{"rid", *rid}}), Json(nullptr));
  EXPECT_EQ(contents(data() / "s.json"), "{}");
  EXPECT_EQ(save({{"rid", other}}), std::unexpected(Json(std::string(store::text::unknown_store) + std::to_string(other))));
  std::filesystem::remove(data() / "s.json");
  // A folder put in place of the file makes the next write fail.
  std::filesystem::create_directory(data() / "s.json");
  run("set", {{"rid", *rid}, {"key", "k"}, {"value", 1}});
  auto failed = save({{"rid", *rid}});
  ASSERT_FALSE(failed);
  // Only the unwritable prefix is checked; the rest of the message is not compared.
  EXPECT_TRUE(failed.error().get<std::string>().starts_with(store::text::unwritable)) << failed.error();
}

}  // namespace
}  // namespace shell::plugins

namespace shell::plugins {
namespace {

// Sixteen distinct files fill every slot.
TEST_F(StorePluginTest, AtMostSixteenStoresAreOpenAtOnce) {
  std::vector<Json> rids;
  for (int i = 0; i < 16; ++i) {
    auto rid = run("load", {{"path", "s" + std::to_string(i) + ".json"}});
    ASSERT_TRUE(rid) << rid.error();
    rids.push_back(*rid);
  }
  // The seventeenth is refused, and the error names the page's path.
  EXPECT_EQ(run("load", {{"path", "deeper/one-more.json"}}),
            std::unexpected(Json(std::string(store::text::too_many_stores) + "deeper/one-more.json")));
  // Loading a store that is already open takes no new slot.
  EXPECT_EQ(run("load", {{"path", "s3.json"}}), rids[3]) << "an open store is still found";
  EXPECT_EQ(call(*resources_, runtime_, "close", Json{{"rid", rids[3]}}), Json(nullptr));
  EXPECT_TRUE(run("load", {{"path", "deeper/one-more.json"}}));
  // The slot freed by s3.json went to one-more.json, so reopening s3.json is refused again.
  EXPECT_FALSE(run("load", {{"path", "s3.json"}}));
}

}  // namespace
}  // namespace shell::plugins
