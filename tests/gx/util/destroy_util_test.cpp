/*
 * Checks the helpers that release objects singly or in lists, and those that empty or shorten
 * vectors. Items only count the calls made on them, so the tests can see that each was released
 * once, that nulls were skipped, and that the caller's own vector was the one changed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gx/util/GxArrayUtil.h"
#include "gx/util/GxDestroyUtil.h"
#include "gx/util/IGxPooled.h"

using gx::util::GxArrayUtil;
using gx::util::GxDestroyUtil;

namespace {

struct Item : gx::util::IGxPooled {
  int destroyed = 0;
  int putCount = 0;
  void destroy() override { ++destroyed; }
  void put() override { ++putCount; }
};

TEST(UtilDestroyUtil, HelpersAcceptNullAndReturnNull) {
  Item a;
  Item* member = &a;
  member = GxDestroyUtil::destroy(member);
  EXPECT_EQ(member, nullptr);
  EXPECT_EQ(a.destroyed, 1);
  // A bare nullptr gives the compiler nothing to deduce the element type from, so it is spelled
  // out.
  EXPECT_EQ(GxDestroyUtil::destroy<Item>(nullptr), nullptr);

  member = &a;
  member = GxDestroyUtil::put(member);
  EXPECT_EQ(member, nullptr);
  EXPECT_EQ(a.putCount, 1);
  EXPECT_EQ(GxDestroyUtil::put<Item>(nullptr), nullptr);
}

TEST(UtilDestroyUtil, ArrayHelpersSkipNullElementsAndEmptyTheSameList) {
  Item a, b;
  std::vector<Item*> list{&a, nullptr, &b};
  const std::vector<Item*>* before = &list;
  EXPECT_EQ(GxDestroyUtil::destroyArray(&list), nullptr);
  EXPECT_TRUE(before->empty());
  EXPECT_EQ(a.destroyed, 1);
  EXPECT_EQ(b.destroyed, 1);

  list = {&a, nullptr, &b};
  EXPECT_EQ(GxDestroyUtil::putArray(list), nullptr);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(a.putCount, 1);
  EXPECT_EQ(b.putCount, 1);

  EXPECT_EQ(GxDestroyUtil::destroyArray<Item>(nullptr), nullptr);
  EXPECT_EQ(GxDestroyUtil::putArray<Item>(nullptr), nullptr);
}

TEST(UtilArrayUtil, ClearArrayEmptiesInnerListsOnlyWhenRecursive) {
  std::vector<int> inner{1, 2};
  std::vector<std::vector<int>*> outer{&inner};
  EXPECT_EQ(GxArrayUtil::clearArray(&outer), &outer);
  EXPECT_TRUE(outer.empty());
  EXPECT_EQ(inner.size(), 2u);

  outer = {&inner};
  GxArrayUtil::clearArray(outer, true);
  // The inner list is emptied through the pointer that outer held, so it has to happen before that
  // pointer is dropped.
  EXPECT_TRUE(outer.empty());
  EXPECT_TRUE(inner.empty());

  EXPECT_EQ(GxArrayUtil::clearArray<int>(nullptr), nullptr);
}

TEST(UtilArrayUtil, SetLengthOnlyShortens) {
  struct Case {
    int newLength;
    size_t expected;
  };
  // A length equal to the size, above it, or negative leaves all five elements; the loop below
  // also confirms that shortening cuts from the end.
  for (Case c : {Case{3, 3}, Case{0, 0}, Case{5, 5}, Case{7, 5}, Case{-1, 5}}) {
    std::vector<int> list{1, 2, 3, 4, 5};
    GxArrayUtil::setLength(list, c.newLength);
    EXPECT_EQ(list.size(), c.expected) << "new length " << c.newLength;
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i], static_cast<int>(i) + 1);
  }
}

}  // namespace
