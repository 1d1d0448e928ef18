/*
 * Checks how the start link is picked from the process arguments. configured_schemes reads the
 * scheme list from the config's desktop object. start_link takes a link only when exactly one
 * argument follows the first, and that argument starts with a configured scheme followed by "://".
 */
#include <gtest/gtest.h>

#include "plugins/builtin/start_link.h"

namespace shell::plugins {
namespace {

TEST(StartLink, OneArgumentOfAConfiguredScheme) {
  auto schemes = configured_schemes(nlohmann::json::parse(R"({"desktop": {"schemes": ["parchmint"]}})"));
  ASSERT_EQ(schemes, std::vector<std::string>{"parchmint"});
  using Args = std::vector<std::string>;
  EXPECT_EQ(start_link(Args{"parchmint", "parchmint://open?x=1"}, schemes), "parchmint://open?x=1");
  // The scheme matches in any letter case, and the link comes back as given, not lowered.
  EXPECT_EQ(start_link(Args{"parchmint", "PARCHMINT://x"}, schemes), "PARCHMINT://x");
  EXPECT_FALSE(start_link(Args{"parchmint"}, schemes));
  EXPECT_FALSE(start_link(Args{"parchmint", "parchmint://a", "parchmint://b"}, schemes));
  // A longer scheme that only begins with a configured one is refused, so the scheme must end
  // where "://" starts.
  EXPECT_FALSE(start_link(Args{"parchmint", "parchmints://x"}, schemes));
  EXPECT_FALSE(start_link(Args{"parchmint", "/home/user/file.pdf"}, schemes));
  // A desktop entry that is not an object gives no schemes rather than an error.
  EXPECT_TRUE(configured_schemes(nlohmann::json::parse(R"({"desktop": "parchmint"})")).empty());
}

}  // namespace
}  // namespace shell::plugins
