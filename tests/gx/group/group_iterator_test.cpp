/*
 * Tests an iterator that walks a member list, passing over null slots and members its optional
 * filter rejects. Most cases drain it through one helper into a vector and compare that with the
 * expected pointers; the rest call it step by step, changing the list midway.
 */
#include "gx/group/GxTypedGroupIterator.h"

#include <gtest/gtest.h>

#include <vector>

#include "gx/GxBasic.h"
#include "gx/group/GxTypedGroup.h"

namespace gx::group {
namespace {

using Iterator = GxTypedGroupIterator<GxBasic>;

std::vector<GxBasic*> walk(Iterator it) {
  std::vector<GxBasic*> out;
  while (it.hasNext()) out.push_back(it.next());
  // A spent iterator must stay spent, so both calls are checked after every drained walk.
  EXPECT_FALSE(it.hasNext());
  EXPECT_EQ(it.next(), nullptr);
  return out;
}

TEST(GroupIteratorTest, YieldsPresentMembersInOrderWhateverTheirFlags) {
  GxBasic a, b, c;
  b.kill();
  struct Case {
    std::vector<GxBasic*> list;
    std::vector<GxBasic*> expected;
  };
  const Case cases[] = {
      {{}, {}},
      {{nullptr, nullptr}, {}},
      {{nullptr, &a, nullptr, &b}, {&a, &b}},
      {{&a, &b, &c}, {&a, &b, &c}},
  };
  for (const Case& c : cases) EXPECT_EQ(walk(Iterator(c.list)), c.expected);
  EXPECT_EQ(walk(Iterator(nullptr)), std::vector<GxBasic*>{});
}

TEST(GroupIteratorTest, FilterSkipsWithoutEndingTheWalk) {
  GxBasic a, b, c;
  // Without a filter a killed member is still yielded; only the alive filter drops b here.
  b.kill();
  std::vector<GxBasic*> list{&a, nullptr, &b, &c};
  auto alive = [](GxBasic* m) { return m->get_alive(); };
  EXPECT_EQ(walk(Iterator(list, alive)), (std::vector<GxBasic*>{&a, &c}));
  EXPECT_EQ(walk(Iterator(list, [](GxBasic*) { return false; })), std::vector<GxBasic*>{});
}

TEST(GroupIteratorTest, HasNextStaysOnTheCurrentMember) {
  GxBasic a, b;
  std::vector<GxBasic*> list{nullptr, &a, &b};
  Iterator it(list);
  EXPECT_TRUE(it.hasNext());
  EXPECT_TRUE(it.hasNext());
  EXPECT_EQ(it.next(), &a);
  EXPECT_EQ(it.next(), &b);  // next alone also works
  EXPECT_EQ(it.next(), nullptr);
}

TEST(GroupIteratorTest, WalksTheSlotsTheListHadWhenMade) {
  GxTypedGroup<GxBasic> group;
  GxBasic a, b, c, late;
  group.add(&a);
  group.add(&b);
  group.add(&c);
  Iterator grows(group.members);
  EXPECT_EQ(grows.next(), &a);
  // The fourth slot appears after the iterator was made, so the walk still ends after c.
  group.add(&late);
  EXPECT_EQ(grows.next(), &b);
  EXPECT_EQ(grows.next(), &c);
  EXPECT_EQ(grows.next(), nullptr);

  Iterator shrinks(group.members);
  EXPECT_EQ(shrinks.next(), &a);
  // The list had four slots when the walk began, but one remains, already yielded, so hasNext must
  // notice the shorter list.
  group.members.resize(1);
  EXPECT_FALSE(shrinks.hasNext());
}

}  // namespace
}  // namespace gx::group
