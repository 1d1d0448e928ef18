/*
 * Tests ResourceTable, which hands out numeric ids for shared resources, looks them up by id and
 * type, and closes them one by one or by owner label. Counted raises an outside counter in its
 * destructor, so a test can see when the last shared owner has let go.
 */
#include "core/resource_table.h"

#include <gtest/gtest.h>

namespace shell::core {
namespace {

struct Counted : Resource {
  explicit Counted(int& closed) : closed(closed) {}
  ~Counted() override { ++closed; }
  int& closed;
};
struct Other : Resource {};

// Ids start at 1 and keep growing. After first is closed, a new add still gets an id above second,
// so a closed id is not handed out again. Closing the same id twice, or closing id 0, returns
// false.
TEST(ResourceTable, CloseReleasesOnceAndIdsAreNeverReused) {
  ResourceTable table;
  int closed = 0;
  auto first = table.add(std::make_shared<Counted>(closed));
  auto second = table.add(std::make_shared<Other>());
  EXPECT_EQ(first, 1u);
  EXPECT_NE(first, second);
  EXPECT_NE(table.get<Counted>(first), nullptr);
  EXPECT_EQ(table.get<Other>(first), nullptr) << "an id of another kind is not handed out";
  EXPECT_EQ(table.get<Counted>(99), nullptr);

  EXPECT_TRUE(table.close(first));
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(table.close(first));
  EXPECT_FALSE(table.close(0));
  EXPECT_GT(table.add(std::make_shared<Other>()), second);
}

// close drops only the table's reference. The pointer returned by get keeps the object alive until
// it is reset.
TEST(ResourceTable, AResourceInUseOutlivesItsClose) {
  ResourceTable table;
  int closed = 0;
  auto id = table.add(std::make_shared<Counted>(closed));
  auto held = table.get<Counted>(id);
  EXPECT_TRUE(table.close(id));
  EXPECT_EQ(closed, 0);
  held.reset();
  EXPECT_EQ(closed, 1);
}

// close_owned_by removes only entries added with that exact label. Passing an empty label does not
// touch entries added without an owner.
TEST(ResourceTable, TheEndOfAViewClosesWhatItOwnedAndNothingElse) {
  ResourceTable table;
  int closed = 0;
  auto owned = table.add(std::make_shared<Counted>(closed), "main");
  auto other_view = table.add(std::make_shared<Counted>(closed), "second");
  auto unowned = table.add(std::make_shared<Counted>(closed));
  table.close_owned_by("main");
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(table.get<Counted>(owned), nullptr);
  EXPECT_NE(table.get<Counted>(other_view), nullptr);
  EXPECT_NE(table.get<Counted>(unowned), nullptr);
  table.close_owned_by("");
  EXPECT_NE(table.get<Counted>(unowned), nullptr) << "no owner is not an owner";
}

}  // namespace
}  // namespace shell::core
