#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bloc/ActorCore.h"
#include "bloc/testing/TestActor.h"
#include "bloc/testing/Trees.h"
#include "hostkit/memory/GxSlab.h"

namespace {

using namespace bloc::testing::trees;
using bloc::ActorCore;
using bloc::testing::TestActor;
using bloc::testing::TestWorld;
using hostkit::memory::GxSlab;
using Op = Operation;
using N = ElementName;

GxSlab& actorSlab() { return *GxSlab::shared(hostkit::memory::SlabFamily::Actors, sizeof(TestActor)); }
GxSlab& storeSlab() { return *GxSlab::shared(hostkit::memory::SlabFamily::Stores, sizeof(ActorCore::Store)); }

// A pattern that leaves an actor holding a bit of everything at any frame:
// records of several kinds, a second gun, a started async pattern, commands.
PatternPtr busyPattern() {
  return pattern(seq({
      rate(N::direction_angular_velocity_element, Op::set_operation, num(2)),
      async(endless(seq({waitFor(3), command("tick")}))),
      endless(seq({shot(seq({angle(N::shot_direction_element, Op::add_operation, num(7)), fire(), waitFor(2)})),
                   length(N::speed_element, Op::add_operation, num(0.01), 3), waitExpr(expr("1 + 2"))})),
  }));
}

// What an actor looks like from outside after its frames.
std::string state(TestActor& a) {
  char text[200];
  std::snprintf(text, sizeof text, "%a %a %a %a %zu %zu %zu %d", a.position.get_x(), a.position.get_y(),
                a.velocity.get_x(), a.velocity.get_y(), a.subThreadCount(), a.gunCount(), a.recordCount(),
                int(a.hasCompletedPattern));
  return text;
}

std::string runAlone(const PatternPtr& p, int frames) {
  TestWorld world;
  TestActor& a = world.spawn();
  a.velocity.setPolar(1, 0);
  a.start(p);
  for (int f = 0; f < frames; ++f) world.runFrame();
  return state(a);
}

// Actors are made in their slab one beside the other, however many blocks
// they take, and every slot and store goes back when they go.
TEST(ActorStorage, ManyActorsLieInOrderAcrossBlocksAndGiveEverythingBack) {
  bloc::initRuntime();
  const std::size_t actorsBefore = actorSlab().liveCount(), storesBefore = storeSlab().liveCount();
  const std::size_t count = 3 * actorSlab().slotsPerBlock() + 5;
  {
    TestWorld world;
    PatternPtr p = busyPattern();
    for (std::size_t i = 0; i < count; ++i) world.spawn().start(p);
    EXPECT_EQ(actorSlab().liveCount(), actorsBefore + count);
    EXPECT_EQ(storeSlab().liveCount(), storesBefore + count);
    std::size_t adjacent = 0;
    for (std::size_t i = 1; i < count; ++i)
      if (reinterpret_cast<char*>(world.actors()[i].get()) - reinterpret_cast<char*>(world.actors()[i - 1].get()) ==
          std::ptrdiff_t(actorSlab().slotSize()))
        ++adjacent;
    // Only where one block ends and the next begins may two be apart.
    EXPECT_GE(adjacent, count - 1 - 4);
    for (int f = 0; f < 10; ++f) world.runFrame();
  }
  EXPECT_EQ(actorSlab().liveCount(), actorsBefore);
  EXPECT_EQ(storeSlab().liveCount(), storesBefore);
}

// Actors destroyed in the middle of their patterns, with records, guns,
// async patterns and commands held: their slots are taken by the next actors
// made, which run exactly as actors made anywhere else.
TEST(ActorStorage, ActorsMadeInFreedSlotsRunLikeFreshOnes) {
  bloc::initRuntime();
  PatternPtr p = busyPattern();
  const std::string expected = runAlone(p, 25);

  std::vector<std::unique_ptr<TestActor>> actors;
  for (int i = 0; i < 40; ++i) {
    actors.push_back(std::make_unique<TestActor>());
    actors.back()->velocity.setPolar(1, 0);
    actors.back()->start(p);
  }
  for (int f = 0; f < 13; ++f)
    for (auto& a : actors) {
      if (f % 4 == 1) a->receiveCommand("tick");
      a->step();
    }
  std::set<TestActor*> freed;
  for (std::size_t i = 0; i < actors.size(); i += 3) {
    freed.insert(actors[i].get());
    actors[i].reset();
  }
  TestWorld world;
  std::vector<TestActor*> reborn;
  for (std::size_t i = 0; i < freed.size(); ++i) {
    TestActor& a = world.spawn();
    a.velocity.setPolar(1, 0);
    a.start(p);
    reborn.push_back(&a);
    EXPECT_TRUE(freed.count(&a)) << "actor " << i << " was not made in a freed slot";
  }
  for (int f = 0; f < 25; ++f) {
    world.runFrame();
    for (auto& a : actors)
      if (a) a->step();
  }
  for (TestActor* a : reborn) EXPECT_EQ(state(*a), expected);
}

}  // namespace
