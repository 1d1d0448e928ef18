// The core modules that need no window: app, path and resources, called as the page calls them.
#include <gtest/gtest.h>

#include "core/app_module.h"
#include "core/arguments.h"
#include "core/path_module.h"
#include "core/resource_table.h"
#include "core/resources_module.h"
#include "directory_keys.h"
#include "fixture_runtime.h"

namespace shell::core {
namespace {

using Json = nlohmann::json;
using testing::call;
using testing::FixtureRuntime;

// The runtime is built without a window, because these commands only read the built application
// context. Each expected value is what that context holds for this product. The last call sends a
// bytes payload instead of a JSON object and is answered with the arguments_not_object rejection
// text, not with the name.
TEST(AppModule, AnswersTheApplicationsIdentity) {
  FixtureRuntime runtime(false);
  auto module = make_app_module();
  EXPECT_EQ(call(*module, runtime, "name", Json(nullptr)), Json("Parchmint"));
  EXPECT_EQ(call(*module, runtime, "version", Json::object()), Json(PARCHMINT_PROJECT_VERSION));
  EXPECT_EQ(call(*module, runtime, "identifier", Json::object()), Json("app.parchmint.desktop"));
  EXPECT_EQ(call(*module, runtime, "bundle_type", Json::object()), Json("appimage"));
  EXPECT_EQ(call(*module, runtime, "shell_version", Json::object()), Json(std::string(shell_version)));
  EXPECT_EQ(call(*module, runtime, "name", ipc::SegmentedBytes(ipc::Bytes{1})), std::unexpected(Json(text::arguments_not_object)));
}

// bundle_type_name gives the text the page sees for each package type. When there is no package
// type, it gives std::nullopt, not an empty text.
TEST(AppModule, PackageTypesByName) {
  EXPECT_EQ(bundle_type_name(context::PackageType::app_image), "appimage");
  EXPECT_EQ(bundle_type_name(context::PackageType::deb), "deb");
  EXPECT_EQ(bundle_type_name(context::PackageType::rpm), "rpm");
  EXPECT_EQ(bundle_type_name(std::nullopt), std::nullopt);
}

// Removal must match both the event and the id. Id 4, registered for "theme", is refused under
// "other", because a rejected expected converts to false. It is removed once under "theme", and a
// second removal of it is refused.
TEST(AppModule, ListenersAreRemovedOnlyOnceAndOnlyForTheirEvent) {
  FixtureRuntime runtime(false);
  auto module = make_app_module();
  EXPECT_EQ(call(*module, runtime, "register_listener", Json{{"event", "theme"}, {"handler", 4}}), Json(nullptr));
  EXPECT_FALSE(call(*module, runtime, "remove_listener", Json{{"event", "other"}, {"id", 4}}));
  EXPECT_EQ(call(*module, runtime, "remove_listener", Json{{"event", "theme"}, {"id", 4}}), Json(nullptr));
  EXPECT_EQ(call(*module, runtime, "remove_listener", Json{{"event", "theme"}, {"id", 4}}),
            std::unexpected(Json("no such listener for this event")));
  // A missing handler and an event that is not a text each get their own rejection text.
  EXPECT_EQ(call(*module, runtime, "register_listener", Json{{"event", "theme"}}),
            std::unexpected(Json("missing argument: handler")));
  EXPECT_EQ(call(*module, runtime, "register_listener", Json{{"event", 1}, {"handler", 1}}),
            std::unexpected(Json("event must be a text")));

  // AppListeners keys each entry by web view label, event and number. An entry added for "main" is
  // neither found nor removed through another label, and the failed remove leaves it in place.
  AppListeners listeners;
  listeners.add("main", "e", 1);
  EXPECT_FALSE(listeners.has("other", "e", 1)) << "listeners belong to their web view";
  EXPECT_FALSE(listeners.remove("other", "e", 1));
  EXPECT_TRUE(listeners.has("main", "e", 1));
}

// The download directory is cleared so that one key hits the unavailable case. Every other row of
// the table is resolved twice, once by its page-script name and once by its key, and both must
// give the row's directory.
TEST(PathModule, ResolvesEveryDirectoryAsThePageNamesIt) {
  FixtureRuntime runtime(false);
  UserDirectories dirs = directory_keys_test::session_directories();
  dirs.download.reset();
  auto module = make_path_module(dirs);
  ASSERT_TRUE(module->start(runtime));
  for (const auto& row : directory_keys_test::rows()) {
    if (row["key"] == "download") continue;
    // The page script sends the name ("AppLocalData", "Executable"); the key works as well.
    for (const auto& name : {row["page"], row["key"]}) {
      EXPECT_EQ(call(*module, runtime, "resolve_directory", Json{{"directory", name}}), row["directory"]) << name;
    }
  }
  // The path argument is joined under the resolved directory and normalized. For example,
  // "a/../b.pdf" under the documents directory collapses to "/home/u/Documents/b.pdf", and an
  // empty path gives the directory itself, "/home/u", with no trailing slash.
  const std::vector<std::pair<Json, Json>> cases = {
      {{{"directory", "appconfig"}, {"path", "store.json"}}, "/home/u/.config/app.parchmint.desktop/store.json"},
      {{{"directory", "document"}, {"path", "a/../b.pdf"}}, "/home/u/Documents/b.pdf"},
      {{{"directory", "home"}, {"path", ""}}, "/home/u"},
  };
  for (const auto& [args, expected] : cases) EXPECT_EQ(call(*module, runtime, "resolve_directory", args), expected) << args;
  // There are three distinct refusals: a known key whose directory is absent in this session, a
  // name that is no key at all, and a path argument that is not a text.
  EXPECT_EQ(call(*module, runtime, "resolve_directory", Json{{"directory", "download"}}),
            std::unexpected(Json("base directory is not available on this system: download")));
  EXPECT_EQ(call(*module, runtime, "resolve_directory", Json{{"directory", "nowhere"}}),
            std::unexpected(Json("unknown base directory: nowhere")));
  EXPECT_EQ(call(*module, runtime, "resolve_directory", Json{{"directory", "home"}, {"path", 3}}),
            std::unexpected(Json("path must be a text")));
}

// The module is made with empty directories, since these commands only work on the texts they are
// given. join folds ".." against the part before it, so "/a", "b", "../c.pdf" becomes "/a/c.pdf".
// normalize drops the doubled slash and the ".", and ".." removes "c", giving "/a/b". basename
// strips only the given ext. A single text in place of the paths list is refused.
TEST(PathModule, TextCommandsTakeThePagesArguments) {
  FixtureRuntime runtime(false);
  auto module = make_path_module(UserDirectories{});
  EXPECT_EQ(call(*module, runtime, "join", Json{{"paths", {"/a", "b", "../c.pdf"}}}), Json("/a/c.pdf"));
  EXPECT_EQ(call(*module, runtime, "resolve", Json{{"paths", {"/x", "y"}}}), Json("/x/y"));
  EXPECT_EQ(call(*module, runtime, "normalize", Json{{"path", "/a//b/./c/.."}}), Json("/a/b"));
  EXPECT_EQ(call(*module, runtime, "dirname", Json{{"path", "/a/b.pdf"}}), Json("/a"));
  EXPECT_EQ(call(*module, runtime, "basename", Json{{"path", "/a/b.pdf"}, {"ext", ".pdf"}}), Json("b"));
  EXPECT_EQ(call(*module, runtime, "extname", Json{{"path", "/a/b.pdf"}}), Json(".pdf"));
  EXPECT_EQ(call(*module, runtime, "is_absolute", Json{{"path", "a"}}), Json(false));
  EXPECT_EQ(call(*module, runtime, "join", Json{{"paths", "/a"}}), std::unexpected(Json("paths must be a list of texts")));
  EXPECT_EQ(call(*module, runtime, "dirname", Json::object()), std::unexpected(Json("missing argument: path")));
}

// After start, the runtime's handle holds a resource table, so the test adds a resource to it
// directly. close by rid empties the table. A second close of the same id names that id in its
// refusal, and -1 is refused with a text giving the accepted range of 0 to 4294967295.
TEST(ResourcesModule, ClosesWhatThePageHoldsOnce) {
  FixtureRuntime runtime(false);
  auto module = make_resources_module();
  ASSERT_TRUE(module->start(runtime));
  ASSERT_NE(runtime.handle().resources, nullptr);
  auto id = runtime.handle().resources->add(std::make_shared<Resource>());
  EXPECT_EQ(call(*module, runtime, "close", Json{{"rid", id}}), Json(nullptr));
  EXPECT_EQ(runtime.handle().resources->size(), 0u);
  EXPECT_EQ(call(*module, runtime, "close", Json{{"rid", id}}),
            std::unexpected(Json("no open resource has the id " + std::to_string(id))));
  EXPECT_EQ(call(*module, runtime, "close", Json{{"rid", -1}}),
            std::unexpected(Json("rid must be a whole number from 0 to 4294967295")));
}

}  // namespace
}  // namespace shell::core
