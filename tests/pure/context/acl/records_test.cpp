/*
 * Checks the plain records under the ACL layer: ScopeValue converts to nlohmann::json one to one,
 * ManifestMap orders its keys by unsigned byte, and plugin_name_of with make_command_key forms the
 * "plugin:<name>|<command>" key.
 */
#include "context/acl/records.h"

#include <gtest/gtest.h>

namespace context::acl {
namespace {

using nlohmann::json;

TEST(ScopeValue, ConvertsToJsonOneToOne) {
  // The literal is written as -9223372036854775807 - 1 because 9223372036854775808 does not fit a
  // signed 64-bit literal; the smallest 64-bit value must survive conversion exactly.
  const auto value = ScopeValue::map({
      {"path", ScopeValue::text("$HOME/**")},
      {"depth", ScopeValue::integer(-9223372036854775807 - 1)},
      {"ratio", ScopeValue::floating(0.25)},
      {"on", ScopeValue::boolean(true)},
      {"none", ScopeValue::null()},
      {"items", ScopeValue::list({ScopeValue::text("a"), ScopeValue::map({}), ScopeValue::list({})})},
  });
  const json expected = {
      {"path", "$HOME/**"},
      {"depth", -9223372036854775807 - 1},
      {"ratio", 0.25},
      {"on", true},
      {"none", nullptr},
      {"items", json::array({"a", json::object(), json::array()})},
  };
  const json converted = to_json_value(value);
  EXPECT_EQ(converted, expected);
  // JSON equality alone does not tell an integer from a float, so the kind of each number is
  // checked separately.
  EXPECT_TRUE(converted["depth"].is_number_integer());
  EXPECT_TRUE(converted["ratio"].is_number_float());
  // An empty map stays an object, not null or an array.
  EXPECT_TRUE(to_json_value(ScopeValue::map({})).is_object());
}

TEST(OrderedMaps, OrderKeysByUnsignedBytes) {
  // A plain char comparison would put a byte >= 0x80 before ASCII where char is signed.
  ManifestMap map;
  // operator[] inserts an empty Manifest under each key, in an order unlike the expected one.
  map["\xC3\xA9t\xC3\xA9"];
  map["zeta"];
  map["core:window"];
  map["core"];
  std::vector<std::string> keys;
  for (const auto& [key, manifest] : map) keys.push_back(key);
  // As an unsigned byte, 0xC3 sorts above 'z', so the non-ASCII key comes last; "core" precedes
  // "core:window" as its prefix.
  EXPECT_EQ(keys, (std::vector<std::string>{"core", "core:window", "zeta", "\xC3\xA9t\xC3\xA9"}));
}

TEST(CommandKey, IsPluginNameAndCommandBehindThePrefix) {
  // plugin_name_of strips the "core:" prefix, while "core" itself and keys without the prefix,
  // such as "fs", pass through unchanged.
  EXPECT_EQ(make_command_key(plugin_name_of("core:window"), "maximize"), "plugin:window|maximize");
  EXPECT_EQ(make_command_key(plugin_name_of("deep-link"), "get_current"), "plugin:deep-link|get_current");
  EXPECT_EQ(plugin_name_of("core"), "core");
  EXPECT_EQ(plugin_name_of("fs"), "fs");
}

}  // namespace
}  // namespace context::acl
