/*
 * Tests a last-in, first-out pool of object pointers through its length and its slots. The length
 * counts the ready objects at the front of the slots; a get lowers it and leaves the pointer
 * behind, stale, for a later put to overwrite. Put first looks for the object among the ready
 * ones, putUnsafe skips that look.
 */
#include <gtest/gtest.h>

#include <vector>

#include "hostkit/memory/GxPool.h"

using hostkit::memory::GxPool;

namespace {

// A pooled object with a destroy operation, which the pool calls on the way in.
struct Item {
  int destroyed = 0;
  void destroy() { ++destroyed; }
};

TEST(MemoryPool, GetOnEmptyPoolMakesANewObjectWithoutStoringIt) {
  GxPool<Item> pool;
  Item* a = pool.get();
  Item* b = pool.get();
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(pool.length(), 0);
  EXPECT_TRUE(pool.slots().empty());
}

TEST(MemoryPool, LastPutIsFirstOutAndPutDestroysOnTheWayIn) {
  GxPool<Item> pool;
  Item a, b;
  pool.put(&a);
  pool.put(&b);
  EXPECT_EQ(a.destroyed, 1);
  EXPECT_EQ(b.destroyed, 1);
  EXPECT_EQ(pool.length(), 2);
  EXPECT_EQ(pool.get(), &b);
  EXPECT_EQ(pool.get(), &a);
  EXPECT_EQ(pool.length(), 0);
}

TEST(MemoryPool, DuplicatePutIsIgnoredButAHandedOutObjectComesBack) {
  GxPool<Item> pool;
  Item a;
  pool.put(&a);
  pool.put(&a);  // already ready: nothing happens
  EXPECT_EQ(pool.length(), 1);
  EXPECT_EQ(a.destroyed, 1);

  EXPECT_EQ(pool.get(), &a);  // the slot keeps its stale reference
  // The length is 0 here, so the stale pointer in slot 0 does not count as a duplicate: the object
  // is destroyed again and stored in the same slot.
  pool.put(&a);
  EXPECT_EQ(pool.length(), 1);
  EXPECT_EQ(pool.slots().size(), 1u);
  EXPECT_EQ(a.destroyed, 2);
}

TEST(MemoryPool, StaleSlotIsOverwrittenByTheNextPut) {
  GxPool<Item> pool;
  Item a, b;
  pool.put(&a);
  pool.put(&b);
  ASSERT_EQ(pool.get(), &b);  // b now sits stale in slot 1
  Item c;
  pool.put(&c);
  // The get left a length of 1, so c went into slot 1, over b.
  EXPECT_EQ(pool.slots(), (std::vector<Item*>{&a, &c}));
  pool.put(&b);  // b was only found stale, so it is stored again
  EXPECT_EQ(pool.length(), 3);
}

TEST(MemoryPool, PutUnsafeDoesNotLookAndNullIsIgnored) {
  GxPool<Item> pool;
  Item a;
  pool.putUnsafe(&a);
  pool.putUnsafe(&a);
  EXPECT_EQ(pool.length(), 2);
  EXPECT_EQ(pool.slots(), (std::vector<Item*>{&a, &a}));
  pool.put(nullptr);
  pool.putUnsafe(nullptr);
  EXPECT_EQ(pool.length(), 2);
}

TEST(MemoryPool, FillMakesReadyObjectsWithoutDestroyingThemAndCountsOnlyObjectsMadeOnDemand) {
  GxPool<Item> pool(3);
  EXPECT_EQ(pool.length(), 3);
  for (Item* item : pool.slots()) EXPECT_EQ(item->destroyed, 0);
  // Empties the prefilled pool, so that the next get has to make an object.
  for (int i = 0; i < 3; ++i) pool.get();
  EXPECT_EQ(pool.createdOnDemand(), 0u);
  Item* fresh = pool.get();
  EXPECT_EQ(pool.createdOnDemand(), 1u);
  pool.putUnsafe(fresh);
  EXPECT_EQ(fresh->destroyed, 1);
}

TEST(MemoryPool, PlainRecordsWithoutDestroyArePooledAsTheyAre) {
  struct Record {
    int value = 0;
  };
  GxPool<Record> pool(1);
  Record* r = pool.get();
  r->value = 7;
  pool.putUnsafe(r);
  // With no destroy to reset it, a record comes back holding its last user's values.
  EXPECT_EQ(pool.get()->value, 7);
}

}  // namespace
