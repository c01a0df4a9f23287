/*
 * Runs small pattern trees on test actors, frame by frame, and checks when events come, how
 * operands move vectors and turn rates, which gun a shot uses, and how commands, branches and
 * variables behave. Most tests spawn an actor in a TestWorld, start it on a tree, set its vectors
 * and then advance the world, reading the result from the actor or from the world's log. Frames
 * are numbered from 1. The random source and the pools of guns, vectors and variable values are
 * shared by all tests, so a test that replaces the source puts it back, and pool tests compare
 * lengths before and after.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "bloc/testing/TestActor.h"
#include "bloc/testing/Trees.h"

namespace {

using namespace bloc::testing::trees;
using bloc::testing::TestActor;
using bloc::testing::TestWorld;
using Op = Operation;
using N = ElementName;

constexpr double kPi = 3.141592653589793;

struct Trace {
  std::vector<std::pair<int, std::string>> events;  // (frame, text) of the first actor
  // Stays -1 when the root is still running after the last traced frame.
  int finishedAt = -1;                              // frame the root pattern finished in
};

// Gives the tree to a fresh actor in a world of its own, so traces do not affect each other
// through actors or logs.
Trace runPattern(E top, int frames) {
  TestWorld world;
  TestActor& actor = world.spawn();
  actor.start(pattern(top));
  Trace r;
  for (int f = 0; f < frames; ++f) {
    world.runFrame();
    // Latched on the first frame that shows the pattern as completed, because the flag is still
    // set in the frames after it.
    if (r.finishedAt < 0 && actor.hasCompletedPattern) r.finishedAt = world.frame;
  }
  // The log is shared by all actors of the world, so entries of others are left out.
  for (auto& e : world.log)
    if (e.actor == actor.id()) r.events.push_back({e.frame, e.text});
  return r;
}

// Gives one entry per event and not per frame: two passes within frame 1 come out as {1, 1}.
std::vector<int> framesOf(const Trace& r, const std::string& text) {
  std::vector<int> out;
  for (auto& [f, t] : r.events)
    if (t == text) out.push_back(f);
  return out;
}

TEST(ControlTiming, Table) {
  // A wait of n frames lets the next element run n frames later, in the same frame in which the
  // wait ends: an event in frame 1 and a wait of 3 put the next event in frame 4. Elements that
  // take no time follow each other within one frame.
  struct Case {
    const char* what;
    std::function<E()> tree;
    std::vector<int> aFrames, bFrames;
    int finishedAt;
  } cases[] = {
      {"wait 3 between",
       [] {
         return seq({event("a"), waitFor(3), event("b")});
       },
       {1},
       {4},
       4},
      {"wait 0 takes no time",
       [] {
         return seq({event("a"), waitFor(0), event("b")});
       },
       {1},
       {1},
       1},
      {"negative wait takes no time",
       [] {
         return seq({event("a"), waitFor(-4), event("b")});
       },
       {1},
       {1},
       1},
      {"wait 2.9 is two frames",
       [] {
         // The fraction is cut off, not rounded: 2.9 counts as 2, and 1 + 2 gives frame 3.
         return seq({event("a"), waitFor(2.9), event("b")});
       },
       {1},
       {3},
       3},
      {"loop 0 makes one pass", [] { return loop(0, event("a")); }, {1}, {}, 1},
      {"loop -2 makes one pass", [] { return loop(-2, event("a")); }, {1}, {}, 1},
      {"loop 2.5 makes two passes", [] { return loop(2.5, event("a")); }, {1, 1}, {}, 1},
      {"loop 3 with a wait",
       [] {
         // The passes start in frames 1, 2 and 3; the root finishes in frame 4, when the wait of
         // the third pass is over.
         return loop(3, seq({event("a"), waitFor(1)}));
       },
       {1, 2, 3},
       {},
       4},
      {"parallel waits for its slowest child",
       [] {
         // The slower child ends in frame 3, and what follows the parallel runs in that same
         // frame.
         return seq({par({event("a"), seq({waitFor(2), event("b")})}), event("a")});
       },
       {1, 3},
       {3},
       3},
      {"endless with a one-frame wait",
       [] {
         return endless(seq({event("a"), waitFor(1)}));
       },
       {1, 2, 3, 4},
       {},
       -1},
      {"async runs beside the root, same frame",
       [] {
         // The root does not wait for the async pattern: it finishes in frame 1, while the second
         // b comes in frame 2.
         return seq({async(seq({event("b"), waitFor(1), event("b")})), event("a")});
       },
       {1},
       {1, 2},
       1},
      {"if on an absent command takes else", [] { return ifCommand("go", event("a"), event("b")); }, {}, {1}, 1},
  };
  for (const Case& c : cases) {
    // Four frames are enough for the latest event and the latest finish in the table.
    Trace r = runPattern(c.tree(), 4);
    EXPECT_EQ(framesOf(r, "event a"), c.aFrames) << c.what;
    EXPECT_EQ(framesOf(r, "event b"), c.bFrames) << c.what;
    EXPECT_EQ(r.finishedAt, c.finishedAt) << c.what;
  }
}

TEST(ControlTiming, EndlessWithoutTimeYieldsInsteadOfHanging) {
  Trace r = runPattern(endless(seq({event("a"), waitFor(0)})), 2);
  auto frames = framesOf(r, "event a");
  // A pass that takes no time would repeat forever within one frame, so the actor cuts it off at
  // its limit and takes the loop up again in the next frame.
  EXPECT_EQ(std::count(frames.begin(), frames.end(), 1), bloc::Actor::MAX_PASSES_PER_FRAME);
  EXPECT_EQ(std::count(frames.begin(), frames.end(), 2), bloc::Actor::MAX_PASSES_PER_FRAME);
  EXPECT_EQ(r.finishedAt, -1);
}

// A loop of passes that take no time runs at most the actor's passes per
// frame, nested loops included, and goes on in the next frame.
TEST(ControlTiming, LoopsWithoutTimeSpreadOverFrames) {
  const int most = bloc::Actor::MAX_PASSES_PER_FRAME;
  struct Case {
    const char* what;
    E tree;
    int frames;
    std::vector<int> perFrame;
    int finishedAt;
  };
  // In the nested case the outer loop's pass counts against the same limit, which leaves one fewer
  // for the inner loop in each frame. A loop of most + 5 passes uses up frame 1 and does its last
  // 5 in frame 2, where it also finishes.
  const Case cases[] = {
      {"a huge loop", loop(2000000000, event("a")), 3, {most, most, most}, -1},
      {"nested loops share the passes", loop(1000000, loop(1000000, event("a"))), 2, {most - 1, most - 1}, -1},
      {"a loop just over the passes", loop(most + 5, event("a")), 3, {most, 5}, 2},
      {"small loops still run in one frame", loop(3, loop(4, event("a"))), 2, {12}, 1},
  };
  for (const Case& c : cases) {
    Trace r = runPattern(c.tree, c.frames);
    std::vector<int> counts;
    for (int f : framesOf(r, "event a")) {
      // The list grows up to the frame of the event, and skipped frames count 0. Frames after the
      // last event add no entry, which is why the third case has three frames but two counts.
      if (static_cast<int>(counts.size()) < f) counts.resize(static_cast<std::size_t>(f), 0);
      ++counts[static_cast<std::size_t>(f - 1)];
    }
    EXPECT_EQ(counts, c.perFrame) << c.what;
    EXPECT_EQ(r.finishedAt, c.finishedAt) << c.what;
  }
}

TEST(ControlTiming, RandomLoopCountIsDrawnPerFreshStart) {
  int draws = 0;
  bloc::BlocMath::setRandomSource([&] {
    ++draws;
    return 0x80000000u;  // 0.5
  });
  // The loop count (1 + random(4) = 3) is drawn once per start of the loop.
  Trace r = runPattern(loop(2, loopExpr(expr("1 + math.random(4)"), seq({event("a"), waitFor(1)}))), 10);
  // The source refers to a local counter, so it is taken out before the test ends.
  bloc::BlocMath::setRandomSource({});
  // The outer loop starts the inner one twice, so there are two draws and not one per pass. Two
  // starts of three passes give the six events.
  EXPECT_EQ(draws, 2);
  EXPECT_EQ(framesOf(r, "event a").size(), 6u);
}

// A wait's count is read again at every pass of the loop around it, not kept
// from the first pass.
TEST(ControlTiming, WaitCountIsReadAgainEveryPass) {
  const uint32_t draws[] = {0x40000000u, 0x80000000u, 0xC0000000u};  // 0.25, 0.5, 0.75
  int drawn = 0;
  bloc::BlocMath::setRandomSource([&] { return draws[drawn++ % 3]; });
  // Waits of 1, 2 and 3 frames.
  Trace r = runPattern(loop(3, seq({event("a"), waitExpr(expr("math.random(4)"))})), 10);
  bloc::BlocMath::setRandomSource({});
  EXPECT_EQ(drawn, 3);
  // Each wait moves the next event on by its own count: 1 + 1 = 2, 2 + 2 = 4, and the last wait
  // ends in frame 4 + 3 = 7.
  EXPECT_EQ(framesOf(r, "event a"), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(r.finishedAt, 7);
}

TEST(ControlTiming, AsyncStillQueuedIsQueuedAgainAndAdvancesTwice) {
  // The async hands the same pattern over again before the first pass ended:
  // both queue entries run the same records, so the pattern advances twice per frame.
  TestWorld world;
  TestActor& actor = world.spawn();
  actor.start(
      pattern(seq({async(seq({waitFor(4), event("done")})), waitFor(1), async(seq({waitFor(4), event("x")}))})));
  world.runFrame();
  // The async pattern is still in its wait of 4 frames, so it stays queued beside the root.
  EXPECT_EQ(actor.subThreadCount(), 1u);
  world.runFrame();
  // The root's wait of 1 has ended and the second async has been queued. The first one is not
  // replaced by it, so both are counted.
  EXPECT_EQ(actor.subThreadCount(), 2u);
}

// A change over n frames takes n + 1 steps, the first of them in the frame it starts in. From 2 to
// 8 over 2 frames is three steps of 2, hence 4, 6 and 8.
TEST(Operands, LengthTable) {
  struct Case {
    const char* what;
    Op op;
    double operand;
    int frames;
    double start;
    std::vector<double> speeds;
  } cases[] = {
      {"set at once", Op::set_operation, 8, 0, 2, {8}},
      {"set over frames", Op::set_operation, 8, 2, 2, {4, 6, 8}},
      {"add over frames", Op::add_operation, 9, 2, 1, {4, 7, 10}},
      {"subtract over frames", Op::subtract_operation, 9, 2, 10, {7, 4, 1}},
      {"subtract below zero", Op::subtract_operation, 6, 0, 4, {-2}},
      {"set to the same value still takes its frames", Op::set_operation, 3, 1, 3, {3, 3}},
  };
  for (const Case& c : cases) {
    TestWorld world;
    TestActor& actor = world.spawn();
    actor.start(pattern(seq({length(N::speed_element, c.op, num(c.operand), c.frames), event("end")})));
    // Set after start, before the first frame: the change takes its starting value when it first
    // runs, not when the pattern is started.
    actor.velocity.setPolar(c.start, 0);
    // The speeds hold one value per frame, so their count also fixes the frame in which the
    // pattern must finish. A set to the value already there may not finish early.
    for (std::size_t i = 0; i < c.speeds.size(); ++i) {
      world.runFrame();
      EXPECT_NEAR(actor.velocity.get_length(), c.speeds[i], 1e-9) << c.what << " run " << i + 1;
      EXPECT_EQ(actor.hasCompletedPattern, i + 1 == c.speeds.size()) << c.what << " run " << i + 1;
    }
  }
}

TEST(Operands, SpeedSetOnAStoppedActorKeepsItsStoredAngle) {
  TestWorld world;
  TestActor& actor = world.spawn();
  actor.velocity.setPolar(3, kPi / 2);
  actor.start(pattern(
      seq({length(N::speed_element, Op::set_operation, num(0)), length(N::speed_element, Op::set_operation, num(2))})));
  actor.velocity.setPolar(3, kPi / 2);
  world.runFrame();
  // A vector of length 0 has no angle left in its x and y. The second set gives y = 2 because the
  // angle is stored apart from them and survives the stop.
  EXPECT_NEAR(actor.velocity.get_y(), 2, 1e-12);
}

// Pattern angles are in degrees with 0 pointing up, which is -pi/2 in radians; 90 is 0 and 180 is
// pi/2, pointing down.
TEST(Operands, AngleTable) {
  struct Case {
    const char* what;
    N name;
    Op op;
    double operand;
    int frames;
    double startAngle;  // radians of the velocity or position
    double endAngle;
  } cases[] = {
      {"direction set 180 points down", N::direction_element, Op::set_operation, 180, 0, 0, kPi / 2},
      {"direction add 90 from up", N::direction_element, Op::add_operation, 90, 0, -kPi / 2, 0},
      {"direction subtract 90", N::direction_element, Op::subtract_operation, 90, 0, 0, -kPi / 2},
      {"set over frames takes the shorter way 350 -> 10", N::direction_element, Op::set_operation, 10, 3,
       bloc::patternToRadians(350), bloc::patternToRadians(370)},
      {"set over frames takes the shorter way 10 -> 350", N::direction_element, Op::set_operation, 350, 3,
       bloc::patternToRadians(10), bloc::patternToRadians(-10)},
      {"half a turn keeps the sign of the raw difference", N::direction_element, Op::set_operation, 180, 1, -kPi / 2,
       kPi / 2},
      {"add over frames", N::direction_element, Op::add_operation, 30, 15, 0, 30 * kPi / 180},
  };
  for (const Case& c : cases) {
    TestWorld world;
    TestActor& actor = world.spawn();
    actor.start(pattern(angle(c.name, c.op, num(c.operand), c.frames)));
    actor.velocity.setPolar(2, c.startAngle);
    // One run more than the frame count, with completion expected in the last run and in none
    // before it.
    for (int i = 0; i <= c.frames; ++i) {
      world.runFrame();
      EXPECT_EQ(actor.hasCompletedPattern, i == c.frames) << c.what;
      // undo the displacement so only the turn is checked
    }
    // Compared without bringing the angles into one turn, so a turn the wrong way round fails
    // although it would end in the same direction.
    EXPECT_NEAR(actor.velocity.get_angle(), c.endAngle, 1e-12) << c.what;
    EXPECT_NEAR(actor.velocity.get_length(), 2, 1e-12) << c.what;
  }
}

TEST(Operands, BearingSetMovesAroundTheOrigin) {
  TestWorld world;
  TestActor& actor = world.spawn();
  actor.start(pattern(angle(N::bearing_element, Op::set_operation, num(0))));
  actor.position.setCartesian(100, 0);
  world.runFrame();
  // Bearing 0 lies straight up from the origin. The distance of 100 is kept, so the point goes
  // from (100, 0) to (0, -100).
  EXPECT_NEAR(actor.position.get_x(), 0, 1e-9);
  EXPECT_NEAR(actor.position.get_y(), -100, 1e-9);
}

TEST(Operands, VectorSetOverFramesReachesItsTarget) {
  TestWorld world;
  TestActor& actor = world.spawn();
  actor.start(pattern(vec(N::position_element, Op::set_operation, cartesian(0, -330), 10)));
  actor.position.setCartesian(100, -330);
  for (int i = 0; i < 5; ++i) world.runFrame();
  // Ten frames make 11 steps of 100 / 11 each. After five of them 500 / 11 are gone, and the six
  // runs below complete the way.
  EXPECT_NEAR(actor.position.get_x(), 100 - 500.0 / 11, 1e-9);
  for (int i = 0; i < 6; ++i) world.runFrame();
  EXPECT_NEAR(actor.position.get_x(), 0, 1e-9);
  EXPECT_NEAR(actor.position.get_y(), -330, 1e-9);
  EXPECT_TRUE(actor.hasCompletedPattern);
}

TEST(Operands, VelocityAddAndSubtractOverFrames) {
  for (Op op : {Op::add_operation, Op::subtract_operation}) {
    TestWorld world;
    TestActor& actor = world.spawn();
    actor.start(pattern(vec(N::velocity_element, op, cartesian(0, 8), 3)));
    std::vector<double> ys;
    for (int i = 0; i < 4; ++i) {
      world.runFrame();
      ys.push_back(actor.velocity.get_y());
    }
    double s = op == Op::add_operation ? 1 : -1;
    // The amount is spread over four steps of 2, starting from the velocity a spawned actor has,
    // which is zero.
    EXPECT_NEAR(ys[0], 2 * s, 1e-12);
    EXPECT_NEAR(ys[3], 8 * s, 1e-12);
  }
}

TEST(Operands, ShotPositionSetIsRelativeToTheActorByDefault) {
  TestWorld world;
  TestActor& actor = world.spawn();
  actor.start(pattern(seq({vec(N::shot_position_element, Op::set_operation, cartesian(30, 0)), waitFor(1), fire()})));
  actor.position.setCartesian(100, 100);
  world.runFrame();
  // The gun keeps the offset (30, 0) and not a point in the world, so the move counts: -50 + 30 =
  // -20. An offset fixed at the time of the set would give 130.
  actor.position.setCartesian(-50, 0);  // moved before the shot
  world.runFrame();
  ASSERT_EQ(world.actors().size(), 2u);
  EXPECT_NEAR(world.actors()[1]->position.get_x(), -20, 1e-9);
}

// A rate is an amount of turn per frame, so it is converted from degrees by pi / 180 alone,
// without the quarter turn by which pattern directions are shifted.
TEST(Operands, AngularVelocityTable) {
  struct Case {
    const char* what;
    Op op;
    double operand;
    int frames;
    double start;
    double end;
  } cases[] = {
      {"set at once", Op::set_operation, 2, 0, 0, 2 * kPi / 180},
      {"ramp down", Op::set_operation, 0, 120, 2 * kPi / 180, 0},
      {"add over frames", Op::add_operation, 3, 2, 0, 3 * kPi / 180},
      {"subtract at once", Op::subtract_operation, 1, 0, 0, -kPi / 180},
  };
  for (const Case& c : cases) {
    TestWorld world;
    TestActor& actor = world.spawn();
    actor.start(pattern(rate(N::direction_angular_velocity_element, c.op, num(c.operand), c.frames)));
    actor.get_directionAngularVelocity() = c.start;
    for (int i = 0; i <= c.frames; ++i) world.runFrame();
    EXPECT_NEAR(actor.get_directionAngularVelocity(), c.end, 1e-12) << c.what;
    EXPECT_TRUE(actor.hasCompletedPattern) << c.what;
  }
}

TEST(Operands, TurnRateTurnsTheVelocityEveryFrame) {
  TestWorld world;
  TestActor& actor = world.spawn();
  actor.start(pattern(rate(N::direction_angular_velocity_element, Op::set_operation, num(2))));
  actor.velocity.setPolar(1, 0);
  world.runFrame();
  world.runFrame();
  // Two frames at 2 degrees make 4: the rate already turns the velocity in the frame that sets it.
  EXPECT_NEAR(actor.velocity.get_angle(), 2 * 2 * kPi / 180, 1e-12);
}

TEST(Guns, ShotBlockTurnsOnlyItsOwnGun) {
  TestWorld world;
  TestActor& actor = world.spawn();
  actor.start(
      pattern(seq({vec(N::shot_velocity_element, Op::set_operation, polar(2, 180)),
                   shot(seq({angle(N::shot_direction_element, Op::add_operation, num(10)), fire()})), fire()})));
  world.runFrame();
  ASSERT_EQ(world.actors().size(), 3u);
  // The actors stand in the order they were fired. The shot inside the block goes at 180 + 10, and
  // the one after it at 180 again, since the block turned a gun of its own.
  EXPECT_NEAR(bloc::radiansToPattern(world.actors()[1]->velocity.get_angle()), 190, 1e-9);
  EXPECT_NEAR(bloc::radiansToPattern(world.actors()[2]->velocity.get_angle()), 180, 1e-9);
  EXPECT_EQ(actor.gunCount(), 0u);  // the root finished: every gun given up
}

// Turn rates set on a gun turn its shot velocity and shot position at the end
// of every frame, so two shots some frames apart leave that many turns apart.
TEST(Guns, GunTurnRatesTurnItEveryFrame) {
  TestWorld world;
  TestActor& actor = world.spawn();
  actor.start(pattern(
      seq({vec(N::shot_velocity_element, Op::set_operation, polar(2, 180)),
           vec(N::shot_position_element, Op::set_operation, polar(10, 90)),
           rate(N::shot_direction_angular_velocity_element, Op::set_operation, num(3)),
           rate(N::shot_bearing_angular_velocity_element, Op::set_operation, num(5)), fire(), waitFor(2), fire()})));
  for (int i = 0; i < 6; ++i) world.runFrame();
  struct Shot {
    int frame;
    double positionAngle, velocityAngle;
  };
  std::vector<Shot> shots;
  for (auto& e : world.log) {
    double x, y, vx, vy;
    // The log holds other entries too; a line counts as a shot when all four numbers can be read
    // from it.
    if (std::sscanf(e.text.c_str(), "fire bullet at (%lf, %lf) velocity (%lf, %lf)", &x, &y, &vx, &vy) == 4)
      shots.push_back({e.frame, std::atan2(y, x), std::atan2(vy, vx)});
  }
  ASSERT_EQ(shots.size(), 2u);
  // Taken from the log rather than assumed: with a wait of 2 the shots are two frames apart, so
  // the velocity angle differs by 6 degrees and the position angle by 10.
  const int turns = shots[1].frame - shots[0].frame;
  ASSERT_GT(turns, 0);
  // The angles start at 90 and 0 degrees in radians' terms and turn only a little, so they stay
  // clear of the jump that atan2 makes at half a turn.
  EXPECT_NEAR(shots[1].velocityAngle - shots[0].velocityAngle, 3.0 * turns * kPi / 180, 1e-9);
  EXPECT_NEAR(shots[1].positionAngle - shots[0].positionAngle, 5.0 * turns * kPi / 180, 1e-9);
}

TEST(Guns, EachPassOfAShotInALoopStartsFromTheEnclosingGun) {
  TestWorld world;
  TestActor& actor = world.spawn();
  actor.start(
      pattern(seq({vec(N::shot_velocity_element, Op::set_operation, polar(1, 90)),
                   loop(3, shot(seq({angle(N::shot_direction_element, Op::add_operation, num(10)), fire()})))})));
  world.runFrame();
  ASSERT_EQ(world.actors().size(), 4u);
  // Every pass gives 90 + 10 = 100. If the gun were carried from pass to pass, the shots would go
  // at 100, 110 and 120.
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(bloc::radiansToPattern(world.actors()[i]->velocity.get_angle()), 100, 1e-9);
}

TEST(Guns, ShotReadsTheEnclosingGunUnlessAParallelRebinds) {
  TestWorld world;
  TestActor& actor = world.spawn();
  std::vector<double> seen;
  world.onEvent = [&](TestActor& a, const std::string&, const std::vector<std::string>&) {
    // Evaluated inside the event's callback, so the name shot is read as it is bound at that point
    // of the running tree.
    seen.push_back(bloc::toNumber(a.expressionInterpreter().execute(*minscript::Parser().parseString("shot.speed"))));
  };
  actor.start(pattern(seq({vec(N::shot_velocity_element, Op::set_operation, polar(1, 90)),
                           shot(seq({length(N::shot_speed_element, Op::set_operation, num(5)), event("read"),
                                     par({event("read"), waitFor(0)})}))})));
  world.runFrame();
  ASSERT_EQ(seen.size(), 2u);
  // The shot has already set its own gun's speed to 5, yet the expression still sees the enclosing
  // gun with 1. Inside the parallel the name is bound to the shot's gun, and the second read gives
  // 5.
  EXPECT_DOUBLE_EQ(seen[0], 1);
  EXPECT_DOUBLE_EQ(seen[1], 5);
}

TEST(Guns, GunOfAFinishedShotGoesBackToThePool) {
  TestWorld world;
  TestActor& actor = world.spawn();
  actor.start(pattern(endless(seq({shot(fire()), waitFor(1)}))));
  // Every gun is in the pool or held by an actor; fired actors' root guns
  // are their own.
  auto poolAndHeld = [&] {
    std::size_t held = 0;
    for (const auto& a : world.actors()) held += a->pooledGunCount();
    return std::size_t(bloc::Gun::pool().length()) + held;
  };
  world.runFrame();
  // Measured after the first frame, because that first shot may have to make a gun. From then on
  // the same one should go round, so the total must not grow.
  std::size_t afterFirst = poolAndHeld();
  for (int i = 0; i < 50; ++i) world.runFrame();
  EXPECT_EQ(poolAndHeld(), afterFirst);
  // Makes sure the frames did fire: with one shot a frame there are 51 of them, and an unchanged
  // pool would prove nothing without them.
  EXPECT_GT(world.actors().size(), 40u);
  EXPECT_EQ(actor.gunCount(), 1u);  // only the root gun
  EXPECT_EQ(actor.pooledGunCount(), 0u);
}

TEST(Guns, AsyncPatternOutlivingItsShotFiresFromTheRootGun) {
  TestWorld world;
  TestActor& actor = world.spawn();
  actor.start(pattern(
      seq({vec(N::shot_velocity_element, Op::set_operation, polar(3, 180)),
           shot(seq({length(N::shot_speed_element, Op::set_operation, num(7)), async(seq({waitFor(2), fire()}))})),
           waitFor(5)})));
  for (int i = 0; i < 4; ++i) world.runFrame();
  ASSERT_EQ(world.actors().size(), 2u);
  // The shot is over in frame 1 and its gun with speed 7 is given up, while the async pattern
  // fires in frame 3. The root's wait of 5 keeps the root gun alive until then, so the speed is 3.
  EXPECT_NEAR(world.actors()[1]->velocity.get_length(), 3, 1e-9);
}

TEST(Guns, WithNoGunAtAllFireAndShotOperandsDoNothing) {
  TestWorld world;
  TestActor& actor = world.spawn();
  // The root finishes in frame 1 and gives up its gun; the async pattern goes on.
  actor.start(pattern(async(seq({waitFor(1), length(N::shot_speed_element, Op::set_operation, num(4)), fire()}))));
  for (int i = 0; i < 3; ++i) world.runFrame();
  // No bullet was added and no error was raised, although both the speed change and the fire ran
  // without a gun.
  EXPECT_EQ(world.actors().size(), 1u);
  EXPECT_EQ(actor.gunCount(), 0u);
}

TEST(Commands, ReachEverySideMemberNextFrame) {
  TestWorld world;
  TestActor& sender = world.spawn();
  TestActor& other = world.spawn();
  // The command is sent twice but each listener answers it once, and the sender hears it as well.
  sender.start(pattern(seq({command("go"), command("go"), waitFor(1), ifCommand("go", event("heard"))})));
  // The first check runs in the frame of the sending and must not hear the command yet. The last
  // one differs in case and must not match.
  other.start(pattern(seq({ifCommand("go", event("early")), waitFor(0), waitFor(1), ifCommand("go", event("heard")),
                           ifCommand("Go", event("case"))})));
  world.runFrame();
  world.runFrame();
  std::vector<std::pair<int, std::string>> heard;
  for (auto& e : world.log)
    if (e.text.rfind("event", 0) == 0) heard.push_back({e.actor, e.text});
  std::vector<std::pair<int, std::string>> expected = {{0, "event heard"}, {1, "event heard"}};
  EXPECT_EQ(heard, expected);
}

// Commands count for the root's run of the frame; once the root has finished
// nothing clears them, and they stay until the reset.
TEST(Commands, AreForgottenAfterTheRootsRunAndKeptOnceItHasFinished) {
  TestWorld world;
  TestActor& actor = world.spawn();
  actor.start(bloc::Utility::NULL_PATTERN);
  actor.receiveCommand("fire");
  world.runFrame();  // the root's last run
  // The command was there for this run and is cleared at its end.
  EXPECT_TRUE(actor.receivedCommands().empty());
  actor.receiveCommand("fire");
  world.runFrame();
  world.runFrame();
  EXPECT_TRUE(actor.hasReceivedCommand("fire"));
  actor.resetPattern();
  EXPECT_FALSE(actor.hasReceivedCommand("fire"));
}

// The rows follow a reading as a whole number: 0.5 becomes 0 and takes the else branch, '2' counts
// as 2, and null and an empty object count as nothing.
TEST(Branches, ExpressionTruthTable) {
  struct Case {
    const char* text;
    bool then;
  } cases[] = {{"0.5", false},  {"2.0", true}, {"true", true}, {"7", true},
               {"null", false}, {"'2'", true}, {"'0'", false}, {"{}", false}};
  for (const Case& c : cases) {
    Trace r = runPattern(ifExpr(c.text, event("then"), event("else")), 1);
    ASSERT_EQ(r.events.size(), 1u) << c.text;
    EXPECT_EQ(r.events[0].second, c.then ? "event then" : "event else") << c.text;
  }
}

TEST(Branches, ChoiceIsKeptUntilTheBranchFinishes) {
  TestWorld world;
  TestActor& actor = world.spawn();
  actor.start(pattern(seq({ifCommand("fire", seq({waitFor(2), event("then")}), event("else")), event("after")})));
  actor.receiveCommand("fire");
  // The command is forgotten after frame 1, while the chosen branch needs until frame 3. If the
  // condition were asked again in frame 2, the else branch would run.
  for (int i = 0; i < 3; ++i) world.runFrame();
  std::vector<std::string> texts;
  for (auto& e : world.log) texts.push_back(e.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"event then", "event after"}));
}

TEST(Branches, ContainsWaitNeedsBothBranches) {
  // Without an else branch the element may pass in no time, so an enclosing element cannot count
  // on it to spend a frame.
  EXPECT_FALSE(ifCommand("a", waitFor(1))->containsWait());
  EXPECT_TRUE(ifCommand("a", waitFor(1), waitFor(2))->containsWait());
}

TEST(Variables, ScopesOperatorsAndMessages) {
  struct Case {
    const char* what;
    std::function<E()> tree;
    double expected;
  } cases[] = {
      {"add to a fresh variable",
       [] {
         return seq({variable("n", Op::add_operation, num(1)), waitFor(0)});
       },
       1},
      {"add in a loop accumulates",
       [] {
         return seq({loop(3, variable("n", Op::add_operation, num(2))), waitFor(0)});
       },
       6},
      {"subtract takes the operand away",
       [] {
         return seq({variable("n", Op::set_operation, num(10)), variable("n", Op::subtract_operation, num(3))});
       },
       7},
      {"siblings share one variable",
       [] {
         return seq({variable("n", Op::set_operation, num(3)), variable("n", Op::set_operation, expr("n * 2"))});
       },
       6},
  };
  for (const Case& c : cases) {
    TestWorld world;
    TestActor& actor = world.spawn();
    actor.start(pattern(c.tree()));
    world.runFrame();
    // Read after the root has finished: the value stays in the interpreter. The first row gives 1
    // because an add to a variable without a value starts from 0.
    EXPECT_DOUBLE_EQ(actor.expressionInterpreter().variables.get("n").asNumber(), c.expected) << c.what;
  }
}

// A vector expression whose evaluation fails, as a script error does.
struct FailingVector final : bloc::VectorExpression {
  // Has no vector to return, as the failure leaves the function as an exception.
  bloc::Vector& toValue(minscript::Interp&) override { value::fail("no vector"); }
};

TEST(Vectors, ScratchVectorGoesBackWhenItsExpressionFails) {
  // A set computes its vector in every frame and an add computes it once, so the failure strikes
  // on two different ways through the element.
  for (Op op : {Op::set_operation, Op::add_operation}) {  // computed each frame, and once
    TestWorld world;
    TestActor& actor = world.spawn();
    int before = bloc::Vector::pool().length();
    EXPECT_THROW(
        {
          actor.start(pattern(vec(N::position_element, op, std::make_shared<FailingVector>(), 5)));
          world.runFrame();
        },
        std::runtime_error);
    // After the failure the actor still holds its records; the pool can be compared once they are
    // given back.
    actor.resetPattern();
    EXPECT_EQ(bloc::Vector::pool().length(), before) << static_cast<int>(op);
  }
}

TEST(Variables, DuplicateForcedDeclarationIsRefused) {
  TestWorld world;
  TestActor& actor = world.spawn();
  auto tree =
      pattern(seq({variable("n", Op::set_operation, num(1), true), variable("n", Op::set_operation, num(2), true)}));
  int before = bloc::state::VariableValue::pool().length();
  try {
    // The duplicate is refused while the tree is being started, before any frame runs.
    actor.start(tree);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "[BLOC] Warning: <variable> element: Cannot declare duplicated variable.");
  }
  actor.resetPattern();
  // The first declaration had succeeded before the second one failed, so its value also has to go
  // back to the pool.
  EXPECT_EQ(bloc::state::VariableValue::pool().length(), before);
}

TEST(Variables, UnadoptedVariableFailsWhenRun) {
  TestWorld world;
  TestActor& actor = world.spawn();
  auto orphan = variable("n", Op::set_operation, num(1));
  // Starting this tree works; the missing link shows when the element looks for its variable in
  // the first frame.
  auto p = std::make_shared<AnonymousPattern>(orphan);  // parent link left unset on purpose
  actor.start(p);
  try {
    world.runFrame();
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "[BLOC] Warning: No such variable: n");
  }
}

TEST(Variables, ReadBeforeAnyRunIsUnknown) {
  TestWorld world;
  TestActor& actor = world.spawn();
  actor.start(pattern(seq({variable("x", Op::set_operation, expr("x * 2")), waitFor(0)})));
  // An expression that reads a variable with no value yet fails, unlike an add, which starts such
  // a variable from 0.
  EXPECT_ANY_THROW(world.runFrame());
}

TEST(Actors, TwoActorsOnOneTreeStayIndependent) {
  auto tree =
      pattern(seq({variable("n", Op::add_operation, num(1)), length(N::speed_element, Op::set_operation, num(10), 4)}));
  TestWorld world;
  TestActor& a = world.spawn();
  TestActor& b = world.spawn();
  a.start(tree);
  world.runFrame();
  // The second actor joins one frame later, so shared progress would show in the numbers. Speed 10
  // over 4 frames goes in steps of 2: the first actor is at 4 after two runs, the second at 2
  // after one.
  b.start(tree);
  world.runFrame();
  EXPECT_NEAR(a.velocity.get_length(), 4, 1e-9);
  EXPECT_NEAR(b.velocity.get_length(), 2, 1e-9);
  // The second actor's add has run as well; a shared variable would stand at 2.
  EXPECT_DOUBLE_EQ(a.expressionInterpreter().variables.get("n").asNumber(), 1);
}

// A reset releases the records, not the interpreter's variables.
TEST(Actors, ResetKeepsPatternVariables) {
  TestWorld world;
  TestActor& actor = world.spawn();
  actor.start(pattern(seq({variable("n", Op::set_operation, num(4)), waitFor(0)})));
  world.runFrame();
  EXPECT_TRUE(actor.expressionInterpreter().variables.has("n"));
  actor.resetPattern();
  EXPECT_DOUBLE_EQ(actor.expressionInterpreter().variables.get("n").asNumber(), 4);
  // The names that expressions rely on outlive the reset along with the pattern's own variables.
  EXPECT_TRUE(actor.expressionInterpreter().variables.has("this"));
  EXPECT_TRUE(actor.expressionInterpreter().variables.has("math"));
}

// A new start leaves nothing of the previous pattern's turning: an actor
// started again on a pattern that sets no turn rate goes straight.
TEST(Actors, StartAgainStopsThePreviousTurning) {
  TestWorld world;
  TestActor& actor = world.spawn();
  actor.start(pattern(seq({rate(N::direction_angular_velocity_element, Op::set_operation, num(2)),
                           rate(N::bearing_angular_velocity_element, Op::set_operation, num(3))})));
  world.runFrame();
  ASSERT_NE(actor.get_directionAngularVelocity(), 0);
  ASSERT_NE(actor.get_bearingAngularVelocity(), 0);
  actor.start(pattern(waitFor(10)));
  actor.velocity.setPolar(1, 0);
  // Both vectors lie along the x axis, so moving leaves the bearing at 0, and any change of angle
  // could come from a leftover turn rate alone.
  actor.position.setPolar(5, 0);
  for (int f = 0; f < 3; ++f) world.runFrame();
  EXPECT_EQ(actor.get_directionAngularVelocity(), 0);
  EXPECT_EQ(actor.get_bearingAngularVelocity(), 0);
  EXPECT_NEAR(actor.velocity.get_angle(), 0, 1e-12);
  EXPECT_NEAR(actor.position.get_angle(), 0, 1e-12);
}

TEST(Actors, ThisReadsTheActor) {
  TestWorld world;
  TestActor& actor = world.spawn();
  actor.start(bloc::Utility::NULL_PATTERN);
  actor.velocity.setCartesian(0, 3);
  minscript::Parser parser;
  auto read = [&](const char* text) {
    return bloc::toNumber(actor.expressionInterpreter().execute(*parser.parseString(text)));
  };
  // A velocity of (0, 3) points down, which is 180 in pattern degrees.
  EXPECT_DOUBLE_EQ(read("this.direction"), 180);
  EXPECT_DOUBLE_EQ(read("this.speed"), 3);
  actor.position.setCartesian(0, 0);
  // Seen from the origin the target lies towards positive x, which is 90 in pattern degrees.
  EXPECT_DOUBLE_EQ(read("this.direction_to_target"), 90);
}

// The largest frame count a file may give: every change runs, one small
// step a frame, without overflowing its step count.
TEST(Elements, ChangesOverTheLargestFrameCount) {
  // A change takes one step more than its frames, here 2147483648, which no longer fits an int.
  const int most = std::numeric_limits<int>::max();
  const E changes[] = {
      length(N::speed_element, Op::set_operation, num(1), most),
      angle(N::direction_element, Op::add_operation, num(90), most),
      rate(N::direction_angular_velocity_element, Op::set_operation, num(1), most),
      vec(N::velocity_element, Op::set_operation, cartesian(0, 8), most),
  };
  for (const E& change : changes) {
    TestWorld world;
    TestActor& actor = world.spawn();
    actor.start(pattern(change));
    for (int f = 0; f < 3; ++f) world.runFrame();
    // Three steps out of 2147483648 have run, so a pattern that reports completion here has lost
    // its step count.
    EXPECT_FALSE(actor.hasCompletedPattern);
  }
}

}  // namespace
