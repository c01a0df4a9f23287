// A parallel of changes over the same frames, stepped as one (ParallelChange), against the parallel
// of the same changes: every frame the same numbers, whether its frames are stepped with a walk of
// the tree or without.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../parser_support.h"
#include "bloc/BlocMath.h"
#include "bloc/Gun.h"
#include "bloc/testing/TestActor.h"
#include "bloc/testing/Trees.h"

namespace {

using namespace bloc::testing::trees;
using bloc::BlocMath;
using bloc::testing::TestWorld;
using N = ElementName;
using Op = Operation;

// The counterpart of par: the same children, held by one ParallelChange instead of a parallel.
E change(std::vector<E> children) { return list<ParallelChange>(std::move(children)); }

// Each frame, the actor's and its root gun's exact numbers, then the world's log.
std::vector<std::string> trace(const std::function<E(bool asOne)>& tree, bool asOne, bool walkEveryStep, int frames) {
  std::uint32_t seed = 99;
  // The seed is captured by value, so every call of trace starts again from 99 and two traces can
  // be compared line by line. The generator's arithmetic wraps modulo 2^32.
  BlocMath::setRandomSource([seed]() mutable { return seed = seed * 1664525u + 1013904223u; });
  std::vector<std::string> out;
  {
    // The inner scope ends the world before the random source is put back.
    TestWorld world;
    auto& actor = world.spawn();
    actor.velocity.setPolar(2, 0.4);
    actor.start(pattern(tree(asOne)));
    for (int f = 0; f < frames; ++f) {
      // Asked for before every frame, because the request covers the next step and not the ones
      // after it.
      if (walkEveryStep) actor.walkNextStep();
      world.runFrame();
      bloc::Gun& gun = currentGun(actor, actor.globalElement());
      char line[400];
      // %a writes a double exactly, in hexadecimal, so equal text means equal numbers to the last
      // bit, with 0 and -0 apart. Ten numbers of at most 24 characters each stay well within the
      // 400 of the buffer.
      std::snprintf(line, sizeof line, "%d [%a %a %a %a] [%a %a] [%a %a %a %a] %d", world.frame, actor.position.get_x(),
                    actor.position.get_y(), actor.velocity.get_x(), actor.velocity.get_y(),
                    actor.get_bearingAngularVelocity(), actor.get_directionAngularVelocity(),
                    gun.shotVelocity.get_length(), gun.shotVelocity.get_angle(), gun.shotPosition.get_length(),
                    gun.shotPosition.get_angle(), int(actor.hasCompletedPattern));
      out.push_back(line);
    }
    // Appended after the frame lines, so a shot or an event that comes a frame early, late or not
    // at all also makes the traces differ.
    for (const auto& entry : world.log)
      out.push_back(std::to_string(entry.frame) + " #" + std::to_string(entry.actor) + " " + entry.text);
  }
  BlocMath::setRandomSource({});
  return out;
}

TEST(ParallelChange, MovesTheActorAsTheParallelOfItsChanges) {
  bloc::initRuntime();
  // The changes of one parallel, made afresh for each tree (elements have one holder).
  using Changes = std::function<std::vector<E>()>;
  struct Case {
    const char* what;
    Changes changes;
  } cases[] = {
      {"a random turn and a random speed, as bullets do",
       [] {
         // A change over 9 frames takes 10 steps, so the turn of 5 to 15 degrees goes in tenths.
         return std::vector<E>{angle(N::direction_element, Op::add_operation, expr("5 + math.random() * 10"), 9),
                               length(N::speed_element, Op::set_operation, expr("1 + math.random()"), 9)};
       }},
      {"the position's length and angle, whose polar numbers each move leaves stale",
       [] {
         return std::vector<E>{length(N::distance_element, Op::add_operation, num(1.5), 6),
                               angle(N::bearing_element, Op::add_operation, expr("math.random() * 20"), 6)};
       }},
      {"a set read where the change before it left the vector",
       [] {
         // Both changes write the same vector, so the order in which they are applied within a
         // frame shows in the numbers. The add by itself goes 3 in 6 steps of 0.5.
         return std::vector<E>{length(N::speed_element, Op::add_operation, num(3), 5),
                               length(N::speed_element, Op::set_operation, expr("this.speed * 2"), 5)};
       }},
      {"subtracts, a set angle and a turn rate",
       [] {
         // Eight steps each: the distance loses 0.5 and the turn rate 0.25 degrees a frame.
         return std::vector<E>{angle(N::direction_element, Op::set_operation, num(200), 7),
                               length(N::distance_element, Op::subtract_operation, num(4), 7),
                               rate(N::direction_angular_velocity_element, Op::subtract_operation, num(2), 7)};
       }},
      {"the gun's vectors and turn rate",
       [] {
         // The last change takes its amount from the speed its sibling is changing, so the moment
         // at which the expression is read matters.
         return std::vector<E>{angle(N::shot_direction_element, Op::add_operation, num(40), 4),
                               length(N::shot_speed_element, Op::set_operation, num(5), 4),
                               rate(N::shot_bearing_angular_velocity_element, Op::add_operation, num(1), 4),
                               angle(N::bearing_element, Op::add_operation, expr("shot.speed"), 4)};
       }},
  };
  // Where the parallel stands: what runs before and after it, and what repeats it.
  using Around = std::function<E(E)>;
  struct Surrounding {
    const char* what;
    Around around;
  } surroundings[] = {
      {"in an endless loop", [](E p) { return endless(p); }},
      {"in a loop with a fire after it",
       [](E p) {
         return loop(4, seq({p, fire(), waitFor(2)}));
       }},
      {"in a shot",
       [](E p) {
         return shot(seq({waitFor(3), p, event("done"), p}));
       }},
      {"beside a wait",
       [](E p) {
         // The wait ends in frame 13, after the longest of the changes with its 10 steps, so the
         // finished parallel has to stay still while its neighbour goes on.
         return seq({par({p, seq({waitFor(12), event("w")})}), event("end")});
       }},
  };
  for (const Case& c : cases)
    for (const Surrounding& s : surroundings) {
      SCOPED_TRACE(std::string(c.what) + ", " + s.what);
      auto tree = [&](bool asOne) { return s.around(asOne ? change(c.changes()) : par(c.changes())); };
      // The plain parallel with every step walked is the reference for both runs of the joined
      // form. Eighty frames leave room for several passes of the changes.
      const std::vector<std::string> expected = trace(tree, false, true, 80);
      for (bool walk : {true, false}) {
        SCOPED_TRACE(walk ? "every step walked" : "steps without a walk");
        const std::vector<std::string> got = trace(tree, true, walk, 80);
        // Checked first, since the loop below indexes both traces by the length of one.
        ASSERT_EQ(got.size(), expected.size());
        // Stops at the first differing line, as later frames build on the numbers of the earlier
        // ones.
        for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], expected[i]) << "line " << i;
      }
    }
}

// The parser steps a parallel as one where every child is a change over the same frames of a
// length, an angle or a turn rate, and two to four of them.
TEST(ParallelChange, ParserBuildsItWhereAParallelFits) {
  bloc::initRuntime();
  // The rows that stay a Parallel each break one condition: frames of 9 and 8, a wait among the
  // changes, a set without frames, a change of a whole vector, and five children.
  struct Case {
    const char* item;
    const char* kind;
  } cases[] = {
      {"{parallel: [{direction: [add, 5, 9]}, {speed: [set, 1, 9]}]}", "ParallelChange"},
      {"{parallel: [{shot_speed: [add, 1, 3]}, {bearing_angular_velocity: [set, 2, 3]}, {distance: [add, 1, 3]}]}",
       "ParallelChange"},
      {"{parallel: [{direction: [add, 5, 9]}, {speed: [set, 1, 8]}]}", "Parallel"},
      {"{parallel: [{direction: [add, 5, 9]}, {wait: 9}]}", "Parallel"},
      {"{parallel: [{direction: [add, 5, 9]}, {speed: [set, 1]}]}", "Parallel"},
      {"{parallel: [{velocity: {operation: add, values: [1, 2], coordinates: cartesian, frames: 9}},"
       " {speed: [set, 1, 9]}]}",
       "Parallel"},
      {"{parallel: [{speed: [add, 1, 2]}, {speed: [add, 1, 2]}, {speed: [add, 1, 2]}, {speed: [add, 1, 2]},"
       " {speed: [add, 1, 2]}]}",
       "Parallel"},
  };
  for (const Case& c : cases) {
    parsertest::Drops drops;
    SCOPED_TRACE(c.item);
    ElementPtr built = parsertest::argumentOf(c.item)->createElement();
    EXPECT_EQ(parsertest::kindOf(*built), c.kind);
    // Falling back to a plain Parallel must not cost a child: nothing may be reported as dropped
    // in either case.
    EXPECT_TRUE(drops.items.empty());
  }
}

}  // namespace
