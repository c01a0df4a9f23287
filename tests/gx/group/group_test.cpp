/*
 * Tests the member list of a group: adding, removing, recycling, counting, walking and passing
 * life-cycle calls on. Members write their calls to a shared log, so a test can check both which
 * members were reached and in what order. Killing a member leaves no entry, because only update,
 * draw, destroy and revive are recorded.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gx/GxBasic.h"
#include "gx/GxObject.h"
#include "gx/group/GxTypedGroup.h"

using gx::GxBasic;
using gx::group::GxGroup;
using gx::group::GxTypedGroup;

namespace {

// Records what happens to it in a shared log.
struct Logged : GxBasic {
  // Every argument has a default because recycle<Special>() builds a member with none. A null log
  // turns recording off.
  explicit Logged(std::string name = "", std::vector<std::string>* log = nullptr) : name(std::move(name)), log(log) {}
  std::string name;
  std::vector<std::string>* log;
  void note(const std::string& what) {
    if (log) log->push_back(name + ":" + what);
  }
  void update(double) override { note("update"); }
  void draw() override { note("draw"); }
  void destroy() override {
    note("destroy");
    GxBasic::destroy();
  }
  void revive() override {
    note("revive");
    GxBasic::revive();
  }
};

struct Special : Logged {
  using Logged::Logged;
};

// The group takes ownership of each member; the returned raw pointers are for looking at them, in
// slot order and named "0", "1" and so on.
std::vector<Logged*> fill(GxTypedGroup<Logged>& group, int count, std::vector<std::string>* log = nullptr) {
  std::vector<Logged*> made;
  for (int i = 0; i < count; ++i) made.push_back(group.add(std::make_unique<Logged>(std::to_string(i), log)));
  return made;
}

}  // namespace

TEST(CoreGroup, AddRefusesDuplicatesAndFullGroups) {
  GxTypedGroup<Logged> group(2);
  auto m = fill(group, 2);
  // Adding a present member returns it even though the group is full, so the duplicate check has
  // to come before the size check.
  EXPECT_EQ(group.add(m[0]), m[0]);
  EXPECT_EQ(group.length, 2);

  Logged extra("x");
  EXPECT_EQ(group.add(&extra), nullptr);  // full: refused, the caller can tell
  EXPECT_EQ(group.length, 2);
  EXPECT_EQ(group.add(std::make_unique<Logged>("owned")), nullptr);  // refused and freed

  EXPECT_EQ(group.remove(m[0]), m[0]);
  // Without splice the slot is set to null and length still counts it, which keeps the other
  // members at their indices.
  EXPECT_EQ(group.length, 2);
  EXPECT_EQ(group.members[0], nullptr);
  EXPECT_EQ(group.add(&extra), &extra);  // takes the freed first slot
  EXPECT_EQ(group.members[0], &extra);
  EXPECT_EQ(group.add(nullptr), nullptr);

  GxTypedGroup<Logged> unlimited;
  fill(unlimited, 50);
  EXPECT_EQ(unlimited.length, 50);
}

TEST(CoreGroup, RemoveWithAndWithoutSplice) {
  GxTypedGroup<Logged> group;
  auto m = fill(group, 3);
  // With splice the slot itself goes, so m[2] moves from index 2 to index 1 and length drops to 2.
  EXPECT_EQ(group.remove(m[1], true), m[1]);
  EXPECT_EQ(group.length, 2);
  EXPECT_EQ(group.members, (std::vector<Logged*>{m[0], m[2]}));
  // Null tells the caller that the member was not in the group.
  EXPECT_EQ(group.remove(m[1]), nullptr);
  EXPECT_EQ(group.remove(m[0]), m[0]);
  EXPECT_EQ(group.members, (std::vector<Logged*>{nullptr, m[2]}));
  EXPECT_EQ(group.getFirstNull(), 0);
  EXPECT_TRUE(m[0]->get_exists());  // neither killed nor destroyed

  std::vector<Logged*> removed;
  group._memberRemoved = std::make_unique<gx::util::GxSignal1<Logged*>>();
  group._memberRemoved->add([&](Logged* l) { removed.push_back(l); });
  group.clear();
  EXPECT_EQ(group.length, 0);
  // The list was {null, m[2]} when the listener was attached, so clear signals once: null slots
  // are not reported.
  EXPECT_EQ(removed, (std::vector<Logged*>{m[2]}));
}

TEST(CoreGroup, RecycleRotatesThroughAFullGroup) {
  std::vector<std::string> log;
  GxTypedGroup<Logged> group(3);
  int made = 0;
  auto factory = [&] { return std::make_unique<Logged>('n' + std::to_string(made++), &log); };
  std::vector<Logged*> order;
  for (int i = 0; i < 7; ++i) order.push_back(group.recycle(factory));
  // Seven calls on a group of three: the first three build n0 to n2, the next three hand those out
  // again, and the seventh wraps round to slot 0. Members are reused even though they still exist.
  EXPECT_EQ(made, 3);
  EXPECT_EQ(group.length, 3);
  std::vector<Logged*> expected = {group.members[0], group.members[1], group.members[2], group.members[0],
                                   group.members[1], group.members[2], group.members[0]};
  EXPECT_EQ(order, expected);
  // Only the four reused members are revived; freshly built ones are not.
  EXPECT_EQ(log, (std::vector<std::string>{"n0:revive", "n1:revive", "n2:revive", "n0:revive"}));

  log.clear();
  // With the last argument false the member is handed back without a revive, so the log stays
  // empty.
  group.recycle(factory, false, false);
  EXPECT_TRUE(log.empty());
}

TEST(CoreGroup, RecycleWithoutMaxSize) {
  std::vector<std::string> log;
  GxTypedGroup<Logged> pool;
  auto m = fill(pool, 3, &log);
  EXPECT_EQ(pool.recycle(), nullptr);  // all exist, nothing to build with
  EXPECT_EQ(pool.length, 3);
  m[1]->kill();
  // With no maximum size only a member that no longer exists is reused, and it is revived on the
  // way out.
  EXPECT_EQ(pool.recycle(), m[1]);
  EXPECT_TRUE(m[1]->get_exists());
  EXPECT_EQ(log, (std::vector<std::string>{"1:revive"}));

  log.clear();
  // The earlier recycle brought m[1] back, so nothing is free and a new member is appended at
  // index 3.
  Special* built = pool.recycle<Special>();  // built with no arguments, not revived
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(pool.length, 4);
  EXPECT_EQ(pool.members[3], built);
  EXPECT_TRUE(log.empty());
}

TEST(CoreGroup, FirstAvailableByClass) {
  GxTypedGroup<Logged> group;
  auto* special = group.add(std::make_unique<Special>("s"));
  auto* plain = group.add(std::make_unique<Logged>("p"));
  special->kill();
  plain->kill();
  // Special derives from Logged, so the loose match accepts it first; passing true demands the
  // exact class and skips on to plain.
  EXPECT_EQ(group.getFirstAvailable<Logged>(), special);
  EXPECT_EQ(group.getFirstAvailable<Logged>(true), plain);  // exactly Logged
  EXPECT_EQ(group.getFirstAvailable<Special>(true), special);
  EXPECT_EQ(group.getFirstAvailable(), special);
  plain->revive();
  EXPECT_EQ(group.getFirstAvailable<Logged>(true), nullptr);
}

TEST(CoreGroup, CountingLivingMembers) {
  GxTypedGroup<Logged> group;
  // -1 means the group has no members at all, while 0 further down means it has members but none
  // alive.
  EXPECT_EQ(group.countLiving(), -1);
  EXPECT_EQ(group.getFirstAlive(), nullptr);
  auto m = fill(group, 2);
  m[0]->kill();
  EXPECT_EQ(group.countLiving(), 1);
  EXPECT_EQ(group.getFirstAlive(), m[1]);
  m[1]->kill();
  EXPECT_EQ(group.countLiving(), 0);
}

TEST(CoreGroup, UpdateAndDrawFollowTheFlagsAndTheOrder) {
  std::vector<std::string> log;
  GxTypedGroup<Logged> group;
  auto m = fill(group, 4, &log);
  m[1]->set_active(false);
  m[2]->set_visible(false);
  m[3]->kill();
  group.update(1.0 / 60);
  group.draw();
  // Member 1 is inactive but still drawn, member 2 is invisible but still updated, and member 3 no
  // longer exists, so it gets neither call.
  EXPECT_EQ(log, (std::vector<std::string>{"0:update", "2:update", "0:draw", "1:draw"}));
}

TEST(CoreGroup, MembersAddedDuringAWalkAreVisited) {
  std::vector<std::string> log;
  GxTypedGroup<Logged> group;
  struct Spawner : Logged {
    using Logged::Logged;
    GxTypedGroup<Logged>* group = nullptr;
    void update(double e) override {
      Logged::update(e);
      if (group) group->add(std::make_unique<Logged>("late", log));
      // Clearing the pointer makes the spawner add only one member, however often it is updated.
      group = nullptr;
    }
  };
  auto* spawner = group.add(std::make_unique<Spawner>("spawner", &log));
  spawner->group = &group;
  group.update(0.1);
  // The new member is updated in the same pass, so the walk must take in slots appended while it
  // runs.
  EXPECT_EQ(log, (std::vector<std::string>{"spawner:update", "late:update"}));
}

TEST(CoreGroup, KillReviveAndDestroyReachMembers) {
  std::vector<std::string> log;
  GxTypedGroup<Logged> group;
  auto m = fill(group, 2, &log);
  m[0]->kill();
  group.kill();
  EXPECT_FALSE(group.get_exists());
  EXPECT_FALSE(m[1]->get_alive());
  group.revive();
  EXPECT_TRUE(group.get_exists());
  // Reviving the group also revives member 0, which had been killed on its own before the group
  // was.
  EXPECT_EQ(log, (std::vector<std::string>{"0:revive", "1:revive"}));
  log.clear();
  m[1]->kill();
  group.destroy();
  // Destroy reaches members that do not exist too: member 1 was killed just before.
  EXPECT_EQ(log, (std::vector<std::string>{"0:destroy", "1:destroy"}));
  EXPECT_TRUE(group.members.empty());
  EXPECT_EQ(group.basicAt(0), nullptr);
}

TEST(CoreGroup, MaxSizeCutsAndDestroys) {
  std::vector<std::string> log;
  GxTypedGroup<Logged> group;
  fill(group, 5, &log);
  EXPECT_EQ(group.set_maxSize(2), 2);
  EXPECT_EQ(group.length, 2);
  EXPECT_EQ(group.members.size(), 2u);
  // The members past the new limit are destroyed in index order, and the list shrinks with them.
  EXPECT_EQ(log, (std::vector<std::string>{"2:destroy", "3:destroy", "4:destroy"}));
  // A negative size is taken by its absolute value, so -3 becomes 3.
  EXPECT_EQ(group.set_maxSize(-3), 3);
  EXPECT_EQ(group.get_maxSize(), 3);
}

TEST(CoreGroup, ForEachRecursesIntoInnerGroupsFirst) {
  GxGroup outer;
  Logged a("a");
  Logged b("b");
  auto* inner = outer.add(std::make_unique<GxGroup>());
  outer.add(&a);
  Logged c("c");
  inner->add(&b);
  inner->add(&c);
  c.kill();

  std::vector<GxBasic*> seen;
  outer.forEach([&](GxBasic* m) { seen.push_back(m); }, true);
  // The inner group's members come before the inner group itself, and the killed c is still
  // visited by plain forEach.
  EXPECT_EQ(seen, (std::vector<GxBasic*>{&b, &c, inner, &a}));
  seen.clear();
  outer.forEachExists([&](GxBasic* m) { seen.push_back(m); }, true);
  // c is left out because kill also cleared its exists flag.
  EXPECT_EQ(seen, (std::vector<GxBasic*>{&b, inner, &a}));
  seen.clear();
  outer.forEach([&](GxBasic* m) { seen.push_back(m); });
  EXPECT_EQ(seen, (std::vector<GxBasic*>{inner, &a}));
  EXPECT_EQ(GxGroup::resolveGroup(inner), inner);
  EXPECT_EQ(GxGroup::resolveGroup(&a), nullptr);
  EXPECT_EQ(GxGroup::resolveGroup(nullptr), nullptr);
}

TEST(CoreGroup, MemberAddedSignal) {
  GxTypedGroup<Logged> group(1);
  std::vector<Logged*> added;
  group._memberAdded = std::make_unique<gx::util::GxSignal1<Logged*>>();
  group._memberAdded->add([&](Logged* l) { added.push_back(l); });
  Logged a, b;
  group.add(&a);
  group.add(&a);
  group.add(&b);  // refused
  // Neither the duplicate nor the refused add signals, so the listener hears of a once.
  EXPECT_EQ(added, (std::vector<Logged*>{&a}));
}
