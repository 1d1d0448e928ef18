#include <gtest/gtest.h>

#include "../../core/fixture_runtime.h"
#include "plugins/builtin/builtin_plugins.h"

namespace shell::plugins {
namespace {

// This process was started with no link of the app's scheme (at most a test filter).
TEST(DeepLinkPlugin, GetCurrentIsNullWithoutAStartLink) {
  core::testing::FixtureRuntime runtime(false);
  auto plugin = make_deep_link_plugin();
  ASSERT_TRUE(plugin->start(runtime));
  EXPECT_EQ(core::testing::call(*plugin, runtime, "get_current", nlohmann::json(nullptr)), nlohmann::json(nullptr));
}

}  // namespace
}  // namespace shell::plugins
