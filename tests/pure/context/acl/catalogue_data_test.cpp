// The whole built catalogue against catalogues.json, the catalogue tables written out record by
// record: every identifier, command list, scope entry and member list, in stored order.

#include <gtest/gtest.h>

#include <fstream>

#include "context/acl/manifest_map.h"

namespace context::acl {
namespace {

using nlohmann::json;

json expected_catalogues() {
  std::ifstream in(CATALOGUES_JSON);
  EXPECT_TRUE(in.good()) << CATALOGUES_JSON;
  return json::parse(in)["manifests"];
}

// A record in the fixture's form: optional fields only when present, so that an absent field and
// an empty one differ.
json as_json(const std::vector<ScopeValue>& values) {
  json out = json::array();
  for (const auto& value : values) out.push_back(to_json_value(value));
  return out;
}

json as_json(const Permission& p) {
  json out = {{"identifier", p.identifier}, {"commands", {{"allow", p.commands.allow}, {"deny", p.commands.deny}}}};
  if (p.description) out["description"] = *p.description;
  if (p.scope.allow) out["scope"]["allow"] = as_json(*p.scope.allow);
  if (p.scope.deny) out["scope"]["deny"] = as_json(*p.scope.deny);
  if (p.platforms) out["platforms"] = *p.platforms;
  if (p.version) out["version"] = *p.version;
  return out;
}

json as_json(const PermissionSet& s) {
  return {{"identifier", s.identifier}, {"description", s.description}, {"permissions", s.permissions}};
}

// Compares two lists of records by identifier, in order, naming each record that differs.
template <typename Map>
void expect_records(const Map& built, const json& expected, const std::string& what) {
  std::vector<std::string> built_ids, expected_ids;
  for (const auto& [identifier, record] : built) built_ids.push_back(identifier);
  for (const auto& record : expected) expected_ids.push_back(record["identifier"]);
  EXPECT_EQ(built_ids, expected_ids) << what;
  for (const auto& record : expected) {
    const auto found = built.find(record["identifier"].template get<std::string>());
    if (found == built.end()) continue;
    const json got = as_json(found->second);
    EXPECT_EQ(got, record) << what << "\n built:    " << got.dump() << "\n expected: " << record.dump();
    EXPECT_EQ(found->first, found->second.identifier) << what;
  }
}

TEST(CatalogueData, EveryManifestEqualsItsTableRecordForRecord) {
  const ManifestMap built = build_manifest_map();
  const json expected = expected_catalogues();
  std::vector<std::string> built_keys, expected_keys;
  for (const auto& [key, manifest] : built) built_keys.push_back(key);
  for (const auto& manifest : expected) expected_keys.push_back(manifest["key"]);
  ASSERT_EQ(expected_keys.size(), 16u);
  EXPECT_EQ(built_keys, expected_keys);

  for (const auto& manifest : expected) {
    const std::string key = manifest["key"];
    SCOPED_TRACE(key);
    const auto found = built.find(key);
    if (found == built.end()) continue;
    const Manifest& m = found->second;
    EXPECT_FALSE(m.scope_schema.has_value());
    ASSERT_TRUE(m.default_set.has_value());
    EXPECT_EQ(as_json(*m.default_set), manifest["default_set"]) << as_json(*m.default_set).dump();
    expect_records(m.permissions, manifest["permissions"], key + " permissions");
    expect_records(m.sets, manifest["sets"], key + " sets");
  }
}

}  // namespace
}  // namespace context::acl
