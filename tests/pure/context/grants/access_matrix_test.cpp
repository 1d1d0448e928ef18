// Every command key the catalogues can name, decided by the built context's authority.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "acl/authority.h"
#include "granted_keys.h"
#include "startup/context_builder.h"

namespace {

using shell::acl::CallOrigin;

// The application context is built once for the whole suite and held in a static pointer, so every
// test reads the same authority; SetUpTestSuite must have succeeded before authority()
// dereferences it.
struct Fixture : ::testing::Test {
  static void SetUpTestSuite() {
    auto built = context::build_application_context();
    // If the build fails, the assertion ends the set-up with the error report in its message and
    // context_ stays null.
    ASSERT_TRUE(built.has_value()) << built.error().report();
    // Moving the built value onto the heap lets the context outlive the local expected object, and
    // TearDownTestSuite frees it.
    context_ = new context::ApplicationContext(std::move(*built));
  }
  static void TearDownTestSuite() { delete context_; }
  static const shell::acl::Authority& authority() { return *context_->authority; }

  // Every key that any allowed or denied command text of any catalogue permission names.
  static std::set<std::string> catalogue_keys() {
    // A set keeps each key once, though a command may be named by several permissions or in both
    // an allow and a deny list.
    std::set<std::string> keys;
    for (const auto& [manifest_key, manifest] : authority().manifests()) {
      // The manifest key becomes the plugin part, so each key has the "plugin:<plugin>|<command>"
      // form that check_call takes.
      const auto plugin = context::acl::plugin_name_of(manifest_key);
      for (const auto& [id, permission] : manifest.permissions) {
        for (const auto& command : permission.commands.allow) keys.insert(context::acl::make_command_key(plugin, command));
        for (const auto& command : permission.commands.deny) keys.insert(context::acl::make_command_key(plugin, command));
      }
    }
    return keys;
  }

  // Null until SetUpTestSuite runs; inline lets the static be defined inside the class.
  static inline context::ApplicationContext* context_ = nullptr;
};

TEST_F(Fixture, EveryCatalogueKeyIsAllowedFromMainExactlyWhenGranted) {
  std::set<std::string> granted;
  // Only the key names are used here; the grant counts are ignored.
  for (const auto& [key, count] : context::grants::testing::expected_grant_counts()) granted.insert(key);

  const auto keys = catalogue_keys();
  // Strictly more catalogue keys than granted keys means some keys must be refused, so the loop
  // covers both outcomes.
  ASSERT_GT(keys.size(), granted.size());
  for (const std::string& key : keys) {
    // Refusals for every cause carry this one sentence, so the error text does not tell a wrong
    // origin from a missing grant.
    const std::string refusal = "Command " + key + " not allowed by ACL";

    // A local call with "main" in both label arguments is the one combination that may succeed,
    // and only for a granted key.
    const auto from_main = authority().check_call(key, "main", "main", CallOrigin::local());
    EXPECT_EQ(from_main.has_value(), granted.contains(key)) << key;
    if (!from_main) {
      EXPECT_EQ(from_main.error(), refusal);
    }

    // Remote origins are refused even with the right labels, whether the URL is https or another
    // scheme.
    for (const auto& origin : {CallOrigin::remote("https://example.org/"), CallOrigin::remote("parchmint://main")}) {
      const auto remote = authority().check_call(key, "main", "main", origin);
      ASSERT_FALSE(remote.has_value()) << key << " from " << origin.url;
      EXPECT_EQ(remote.error(), refusal);
    }
    // Labels are compared exactly: a changed case, an added suffix or an empty label all fail.
    for (const std::string_view label : {"other", "main2", "Main", ""}) {
      const auto elsewhere = authority().check_call(key, label, label, CallOrigin::local());
      ASSERT_FALSE(elsewhere.has_value()) << key << " from " << label;
      EXPECT_EQ(elsewhere.error(), refusal);
    }
  }
  // The two texts that stand where command names stand are granted keys too.
  for (const char* key : {"plugin:fs|scope-app-index", "plugin:fs|scope-app-recursive"}) {
    // These two texts sit in a permission's command list, so they reach the catalogue keys like
    // any command name.
    EXPECT_TRUE(keys.contains(key));
    EXPECT_TRUE(authority().check_call(key, "main", "main", CallOrigin::local()).has_value()) << key;
  }
}

TEST_F(Fixture, CallsTheWebApplicationMustNotMakeAreRefused) {
  // Each of these is refused though a neighbour in the same plugin is granted; for example, fs
  // read is refused while read_file is allowed.
  for (const char* key : {"plugin:fs|read", "plugin:fs|seek", "plugin:fs|fstat", "plugin:window|close",
                          "plugin:window|hide", "plugin:window|set_title", "plugin:log|log", "plugin:fs|remove"}) {
    const auto decision = authority().check_call(key, "main", "main", CallOrigin::local());
    ASSERT_FALSE(decision.has_value()) << key;
    EXPECT_EQ(decision.error(), "Command " + std::string(key) + " not allowed by ACL");
  }
  for (const char* key : {"plugin:window|maximize", "plugin:window|set_size", "plugin:window|inner_size",
                          "plugin:fs|read_file", "plugin:fs|open", "plugin:resources|close"}) {
    EXPECT_TRUE(authority().check_call(key, "main", "main", CallOrigin::local()).has_value()) << key;
  }
  EXPECT_FALSE(authority().app_commands_gated());
}

TEST_F(Fixture, OpenerScopesReachTheirCommands) {
  const auto open_path = authority().check_call("plugin:opener|open_path", "main", "main", CallOrigin::local());
  ASSERT_TRUE(open_path.has_value());
  // command_scope takes the decision that check_call returned, so it reads the scope of the grants
  // that allowed this call.
  const auto scope = authority().command_scope(*open_path);
  ASSERT_TRUE(scope.has_value());
  std::vector<nlohmann::json> paths;
  // The scope holds pointers to JSON values; they are copied out so the comparison is by value and
  // in order.
  for (const auto* value : scope->allow) paths.push_back(*value);
  EXPECT_EQ(paths, (std::vector<nlohmann::json>{
                       {{"path", "$APPDATA/**"}}, {{"path", "$APPCONFIG/**"}}, {{"path", "$APPCACHE/**"}},
                       {{"path", "$APPLOCALDATA/**"}}, {{"path", "$APPLOG/**"}}, {{"path", "$RESOURCE/**"}},
                       {{"path", "$HOME/**"}}, {{"path", "$TEMP/**"}}}));
  EXPECT_TRUE(scope->deny.empty());

  // open_url is granted twice, neither grant with a scope: only the plugin scope decides.
  const auto open_url = authority().check_call("plugin:opener|open_url", "main", "main", CallOrigin::local());
  ASSERT_TRUE(open_url.has_value());
  // The decision holds one entry per grant, here the two grants of open_url.
  EXPECT_EQ(open_url->size(), 2u);
  EXPECT_TRUE(authority().command_scope(*open_url)->allow.empty());
  std::vector<nlohmann::json> urls;
  // The URL patterns come from the opener plugin scope, not from either grant.
  for (const auto* value : authority().plugin_scope("opener").allow) urls.push_back(*value);
  EXPECT_EQ(urls, (std::vector<nlohmann::json>{
                      {{"url", "mailto:*"}}, {{"url", "tel:*"}}, {{"url", "http://*"}}, {{"url", "https://*"}}}));
  // The fs plugin scope exists but holds nothing in either list.
  EXPECT_TRUE(authority().plugin_scope("fs").allow.empty());
  EXPECT_TRUE(authority().plugin_scope("fs").deny.empty());
}

}  // namespace
