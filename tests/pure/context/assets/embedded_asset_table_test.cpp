// The program's own table, made from the front-end directory at build time.

#include <gtest/gtest.h>

#include <string>

#include "context/assets/asset_request.h"
#include "context/assets/asset_table.h"

namespace {

TEST(EmbeddedAssetTable, ServesTheStartPage) {
  const auto& table = context::assets::embedded_asset_table();
  EXPECT_EQ(&table, &context::assets::embedded_asset_table());
  const auto served = context::assets::serve_request(table, "/");
  ASSERT_TRUE(served);
  EXPECT_EQ(served->key, "/index.html");
  EXPECT_EQ(served->content_type, "text/html");
  const std::string page(served->bytes.begin(), served->bytes.end());
  EXPECT_NE(page.find("Parchmint"), std::string::npos);
}

}  // namespace
