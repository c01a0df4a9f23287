/*
 * These tests drive tweens through a manager with hand-picked time steps, so that each callback,
 * value and list change falls in a known step. The fixture gives every TweenTest a fresh manager
 * tied to its own signal, and small property hosts stand in as animated objects. Tests create a
 * tween, call update() some number of times, then compare the callbacks seen, the clock, and
 * whether the manager still lists the tween. The last test goes through the global managers
 * instead, where the order of the plugin list decides what advances first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "gx/system/frontEnds/PluginFrontEnd.h"
#include "gx/tweens/GxEase.h"
#include "gx/tweens/GxTween.h"
#include "gx/tweens/GxTweenManager.h"
#include "gx/tweens/misc/NumTween.h"
#include "gx/tweens/misc/VarTween.h"
#include "gx/util/GxPropertyTable.h"
#include "gx/util/GxSignal.h"
#include "gx/util/GxTimer.h"
#include "gx/util/GxTimerManager.h"

using gx::tweens::GxEase;
using gx::tweens::GxTween;
using gx::tweens::GxTweenManager;
using gx::tweens::GxTweenOptions;
using gx::tweens::misc::NumTween;
using gx::tweens::misc::VarTween;
using gx::util::GxProperties;
using gx::util::GxPropertyTable;
using gx::util::GxSignal0;
using gx::util::IGxPropertyHost;

namespace {

// Nested inside Box so that dotted names such as "scale.x" have something to resolve. The table
// holds member pointers, not addresses inside one object, so a single static copy serves every
// instance.
struct Vec : IGxPropertyHost {
  double x = 0, y = 0;
  const GxPropertyTable& propertyTable() const override {
    static const GxPropertyTable table = GxProperties<Vec>().field("x", &Vec::x).field("y", &Vec::y);
    return table;
  }
};

// Each member feeds a different path of property lookup: alpha goes through a getter and a setter,
// y is a plain field, scale is a nested host, nothing is a null object, and broken holds NaN,
// which has to be refused as a number.
struct Box : IGxPropertyHost {
  double alpha = 1;
  double y = 0;
  double broken = NAN;
  Vec scale;
  Vec* nothing = nullptr;
  double set_alpha(double v) { return alpha = v; }
  const GxPropertyTable& propertyTable() const override {
    static const GxPropertyTable table = GxProperties<Box>()
                                             .number(
                                                 "alpha", [](Box& b) { return b.alpha; }, &Box::set_alpha)
                                             .field("y", &Box::y)
                                             .field("broken", &Box::broken)
                                             .object("scale", &Box::scale)
                                             .object("nothing", &Box::nothing);
    return table;
  }
};

// The manager is handed the address of stateSwitched, so the signal must be declared first.
// Members are built in declaration order and destroyed in reverse, which keeps the signal alive
// for as long as the manager.
struct TweenTest : ::testing::Test {
  GxSignal0 stateSwitched;
  GxTweenManager manager{&stateSwitched};
  std::vector<std::string> log;

  // Compares addresses without reading through t. The tests keep their own shared_ptr, so a tween
  // that has left the list can still be asked about.
  bool listed(const GxTween* t) const {
    for (const auto& x : manager.tweens()) {
      if (x.get() == t) return true;
    }
    return false;
  }
  // Builds a callback that logs the label and the first four characters of the scale: 0.25 prints
  // as "0.250000" and is logged as "label:0.25". The label is captured by copy because the lambda
  // outlives this call.
  gx::tweens::GxTweenCallback note(const std::string& what) {
    return [this, what](GxTween* t) { log.push_back(what + ":" + std::to_string(t->scale).substr(0, 4)); };
  }
};

TEST_F(TweenTest, OneShotPropertyTweenReachesItsTargetExactlyAndLeaves) {
  Box box;
  box.alpha = 0.8;
  int completes = 0;
  auto t = manager.tween(&box, {{"alpha", 0}}, 0.25, {.onComplete = [&](GxTween*) { ++completes; }});
  box.alpha = 0.6;  // start values are read at the first update
  // Four steps of 0.0625 add up to 0.25 without rounding in binary, so the last step lands exactly
  // on the duration and the exact comparison with 0 below is fair.
  for (int i = 0; i < 4; ++i) manager.update(0.0625);
  EXPECT_EQ(box.alpha, 0);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(listed(t.get()));
  EXPECT_TRUE(t->isDestroyed());
  ASSERT_TRUE(t->propertyInfos().empty());
}

TEST_F(TweenTest, DelayedRunTimeline) {
  auto t = manager.num(
      0, 1, 1,
      {.onStart = note("start"), .onUpdate = note("update"), .onComplete = note("complete"), .startDelay = 0.5});
  // The log is cut into one list per step, so the comparison also proves in which step a callback
  // came, not just the overall order.
  std::vector<std::vector<std::string>> steps;
  for (int i = 0; i < 6; ++i) {
    manager.update(0.25);
    steps.push_back(log);
    log.clear();
  }
  // With a delay of 0.5 the second step only reaches the start: onUpdate runs at scale 0, but
  // onStart waits for the third step, the first one with progress. The closing step reports
  // onComplete alone, without an onUpdate.
  const std::vector<std::vector<std::string>> expected = {
      {}, {"update:0.00"}, {"start:0.25", "update:0.25"}, {"update:0.50"}, {"update:0.75"}, {"complete:1.00"},
  };
  EXPECT_EQ(steps, expected);
}

// Every row runs one full second-long tween and then three half-second steps. LOOP finishes once
// more within those 1.5 seconds, giving 2 completions, while type 3 stays on the list and
// completes again at each step, giving 1 + 3 = 4.
TEST_F(TweenTest, TypesDecideWhatHappensAtTheEndOfARun) {
  struct Case {
    int type;
    int storedType;
    bool listedAfter;
    bool activeAfter;
    double scaleAfter;
    int completesAfterThreeMoreSteps;
  };
  for (Case c : {
           Case{0, GxTween::ONE_SHOT, false, false, 1, 1}, Case{GxTween::KEEP_FINISHED, 1, true, false, 1, 1},
           Case{GxTween::REVERSE, 17, true, false, 0, 1},  // reverse alone keeps the tween finished
           Case{GxTween::LOOP, 2, true, true, 0, 2},
           Case{3, 3, true, true, 1, 4},  // no kind: finished again at every step
       }) {
    int completes = 0;
    auto t = manager.num(0, 1, 1, {.type = c.type, .onComplete = [&](GxTween*) { ++completes; }});
    EXPECT_EQ(t->get_type(), c.storedType);
    manager.update(1);
    EXPECT_EQ(listed(t.get()), c.listedAfter) << c.type;
    EXPECT_EQ(t->get_active(), c.activeAfter) << c.type;
    EXPECT_DOUBLE_EQ(t->scale, c.scaleAfter) << c.type;
    for (int i = 0; i < 3; ++i) manager.update(0.5);
    EXPECT_EQ(completes, c.completesAfterThreeMoreSteps) << c.type;
    // The callback holds completes by reference, and that variable dies with this pass. Tweens
    // that stay listed must be gone before the next pass steps the shared manager.
    manager.clear();
  }
}

// Over a duration of 1, four steps of 0.3 overshoot by 0.2. The new run goes backward, so its
// scale is one minus the eased leftover: 1 - 0.2 * 0.2 = 0.96.
TEST_F(TweenTest, PingPongFlipsDirectionAndHoldsTheWrappedEasedScale) {
  int starts = 0, completes = 0;
  auto t = manager.num(0, 1, 1,
                       {.type = GxTween::PING_PONG,
                        .ease = GxEase::quadIn,
                        .onStart = [&](GxTween*) { ++starts; },
                        .onComplete = [&](GxTween*) { ++completes; }});
  for (int i = 0; i < 4; ++i) manager.update(0.3);  // the run ends at 1.2 s
  EXPECT_TRUE(t->backward);
  EXPECT_NEAR(t->scale, 1 - 0.2 * 0.2, 1e-9);
  // The backward run now stands at 0.3, not at 0.2 + 0.3. The overshoot shows in the scale for one
  // step and is not carried into the clock of the new run.
  manager.update(0.3);
  EXPECT_NEAR(t->scale, 1 - 0.3 * 0.3, 1e-9);
  for (int i = 0; i < 3; ++i) manager.update(0.3);
  EXPECT_FALSE(t->backward);
  EXPECT_NEAR(t->scale, 0.2 * 0.2, 1e-9);
  // Eight steps end two runs. The third run was only entered in the last step, and its onStart
  // would come with the next one, so starts is still 2.
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(completes, 2);
}

// In every row the new clock is the time already spent in the run plus any increase of the delay.
// After 3 of 10 seconds the run has not begun, so a delay of 14 gives 0 + 4; after 10.5 seconds
// half a second has been run, so a delay of 1 gives 0.5 + 0.
TEST_F(TweenTest, ChangingTheStartDelayKeepsTheRunOrMovesTheWait) {
  struct Case {
    double before;  // seconds run before the change
    double newDelay;
    double expectedClock;
  };
  for (Case c : {
           Case{3, 0, 0},       // waiting: starts at the next update
           Case{3, 1, 0},       // waiting: one more second from the call
           Case{3, 14, 4},      // raising 10 to 14 keeps waiting 10 from the call
           Case{10.5, 0, 0.5},  // running: the run goes on unchanged
           Case{10.5, 1, 0.5},  // running: the run goes back to before its start
       }) {
    auto t = manager.num(0, 1, 1, {.startDelay = 10});
    manager.update(c.before);
    // The setter returns the value it was given, as an assignment expression would.
    EXPECT_DOUBLE_EQ(t->set_startDelay(c.newDelay), c.newDelay);
    EXPECT_DOUBLE_EQ(t->_secondsSinceStart, c.expectedClock) << c.before << " -> " << c.newDelay;
    manager.clear();
  }
}

// Progress through a run of length 0 would be 0 / 0, which is NaN in floating point. The tween
// therefore stays inactive though listed, and changes to its delays must leave the clock and the
// percentage as ordinary numbers.
TEST_F(TweenTest, ZeroDurationNeverRunsAndNeverGivesNaN) {
  int calls = 0;
  auto t = manager.num(5, 7, 0,
                       {.type = GxTween::LOOP,
                        .onStart = [&](GxTween*) { ++calls; },
                        .onComplete = [&](GxTween*) { ++calls; },
                        .startDelay = 2},
                       [&](double) { ++calls; });
  manager.update(1);
  EXPECT_FALSE(t->get_active());
  EXPECT_TRUE(listed(t.get()));
  EXPECT_EQ(calls, 0);

  t->set_startDelay(4);
  t->set_loopDelay(1);
  EXPECT_FALSE(std::isnan(t->_secondsSinceStart));
  EXPECT_EQ(t->get_percent(), 0);

  t->set_active(true);  // forced to run anyway: over at once, with finite values
  // The start delay is 4 by now, so a clock of 10 puts the tween past its wait and the next step
  // has to end the run at the target value.
  t->_secondsSinceStart = 10;
  manager.update(0.5);
  EXPECT_EQ(t->value, 7);
  EXPECT_FALSE(std::isnan(t->scale));
  EXPECT_FALSE(std::isnan(t->_secondsSinceStart));
}

TEST_F(TweenTest, CancelEndsWithoutCallbackHandsOnTheChainAndIsIdempotent) {
  int completes = 0;
  auto first = manager.num(0, 1, 1, {.onComplete = [&](GxTween*) { ++completes; }});
  // Both followers are made outside manager.num() and switched off, so that the chain alone is
  // what starts them and puts them on the list.
  auto second = std::make_shared<NumTween>(GxTweenOptions{}, &manager);
  second->tween(0, 1, 1);
  second->set_active(false);
  auto third = std::make_shared<NumTween>(GxTweenOptions{}, &manager);
  third->tween(0, 1, 1);
  third->set_active(false);
  first->setChain(
      std::make_shared<std::vector<std::shared_ptr<GxTween>>>(std::vector<std::shared_ptr<GxTween>>{second, third}));

  first->cancel();
  EXPECT_EQ(completes, 0);
  EXPECT_TRUE(first->finished);
  EXPECT_FALSE(first->get_active());
  EXPECT_TRUE(first->isDestroyed());
  EXPECT_FALSE(listed(first.get()));
  // Cancelling skips onComplete but still starts the first follower. The rest of the chain moves
  // to that follower, which is why third is now at the front of second's own chain.
  EXPECT_TRUE(second->get_active());
  EXPECT_TRUE(listed(second.get()));
  ASSERT_TRUE(second->chainedTweens());
  EXPECT_EQ(second->chainedTweens()->front(), third);

  first->cancel();  // nothing more
  // The one listed tween is second. Had the repeated cancel() advanced the chain again, third
  // would be here too.
  EXPECT_EQ(manager.tweens().size(), 1u);

  // The chain moves on when the second run ends.
  manager.update(1);
  EXPECT_TRUE(listed(third.get()));
  EXPECT_TRUE(third->get_active());
}

TEST_F(TweenTest, StateSwitchDestroysEveryTweenWithoutCallbacks) {
  int calls = 0;
  auto a = manager.num(0, 1, 1, {.onComplete = [&](GxTween*) { ++calls; }}, [&](double) { ++calls; });
  Box box;
  auto b = manager.tween(&box, {{"y", 5}}, 1);
  // Dispatched before any update, so b has not read or written box.y yet. The update below is long
  // enough to finish both tweens if either were still listed.
  stateSwitched.dispatch();
  EXPECT_TRUE(manager.tweens().empty());
  EXPECT_TRUE(a->isDestroyed());
  EXPECT_FALSE(b->get_active());
  manager.update(1);
  a->cancel();  // inert: only its flags change
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(box.y, 0);
}

TEST_F(TweenTest, RemoveWithoutDestroyKeepsCallbacksForALaterAdd) {
  int completes = 0;
  auto t = manager.num(0, 1, 1, {.onComplete = [&](GxTween*) { ++completes; }});
  // The false asks the manager to drop the tween without destroying it: it goes inactive and off
  // the list but keeps its onComplete.
  manager.remove(t.get(), false);
  EXPECT_FALSE(listed(t.get()));
  EXPECT_FALSE(t->get_active());
  EXPECT_TRUE(t->onComplete);
  // Removal left the tween inactive, so the second argument has to set it running again. One step
  // of a full second then completes it.
  manager.add(t, true);
  manager.update(1);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, TweensMadeOrRemovedDuringTheStepFollowTheListOrder) {
  // a's onUpdate makes n1 (appended, so updated in the same step) and removes c, so
  // the last tween (n1) moves into c's place; a's onComplete makes n2, which is first
  // updated in the next step and takes a's place when a leaves.
  std::vector<std::string> updated;
  // Declared ahead of a because a's callbacks capture them by reference. c is filled in further
  // down, before the first update can run the callback that reads it.
  std::shared_ptr<NumTween> n1, n2, c;
  // Returns a value callback that records its name in updated, so the vector shows the order in
  // which the manager visits the tweens.
  auto mark = [&](const std::string& name) { return [&updated, name](double) { updated.push_back(name); }; };
  auto a = manager.num(0, 1, 0.75,
                       {.onUpdate =
                            [&](GxTween*) {
                              // onUpdate runs in more than one step; without this guard each one
                              // would append another n1 and try to remove c again.
                              if (!n1) {
                                n1 = manager.num(0, 1, 5, {}, mark("n1"));
                                manager.remove(c.get());
                              }
                            },
                        .onComplete = [&](GxTween*) { n2 = manager.num(0, 1, 5, {}, mark("n2")); }},
                       mark("a"));
  auto b = manager.num(0, 1, 5, {}, mark("b"));
  c = manager.num(0, 1, 5, {}, mark("c"));
  auto d = manager.num(0, 1, 5, {}, mark("d"));
  manager.update(0.5);
  EXPECT_EQ(updated, (std::vector<std::string>{"a", "b", "n1", "d"}));
  updated.clear();
  // n2 is appended like n1 but misses this step, which shows that onComplete is held back until
  // the whole list has been advanced. The value callback of a still runs in its closing step.
  manager.update(0.5);  // a ends and makes n2
  EXPECT_EQ(updated, (std::vector<std::string>{"a", "b", "n1", "d"}));
  updated.clear();
  manager.update(0.5);
  EXPECT_EQ(updated, (std::vector<std::string>{"n2", "b", "n1", "d"}));
}

TEST_F(TweenTest, OneShotRestartedInItsOwnOnCompleteIsStillRemoved) {
  // start() makes the tween active again while its completion is being handled. A one-shot must
  // leave all the same, so its removal cannot hinge on the active flag after the callback.
  auto t = manager.num(0, 1, 1, {.onComplete = [](GxTween* self) { self->start(); }});
  manager.update(1);
  EXPECT_FALSE(listed(t.get()));
  EXPECT_TRUE(t->isDestroyed());
}

// A tween destroyed or cancelled inside one of its own callbacks stops there: no
// further callback, no further write, and it leaves its manager's list.
TEST_F(TweenTest, DestroyedInsideItsOwnCallbackStopsCleanly) {
  enum When { ON_START, ON_UPDATE, ON_COMPLETE };
  struct Case {
    When when;
    bool cancel;  // cancel() rather than destroy()
    int type;
  };
  // Between them the rows end the tween from each of the three callbacks, with types that would
  // normally go on looping as well as ones that would stop by themselves.
  for (Case c : {Case{ON_START, false, GxTween::ONE_SHOT}, Case{ON_START, true, GxTween::LOOP},
                 Case{ON_UPDATE, false, GxTween::LOOP}, Case{ON_UPDATE, true, GxTween::ONE_SHOT},
                 Case{ON_COMPLETE, false, GxTween::LOOP}, Case{ON_COMPLETE, false, GxTween::KEEP_FINISHED},
                 Case{ON_COMPLETE, true, GxTween::PING_PONG}}) {
    Box box;
    int calls = 0;
    auto end = [&](GxTween* self) {
      ++calls;
      if (c.cancel) {
        self->cancel();
      } else {
        self->destroy();
      }
    };
    auto count = [&](GxTween*) { ++calls; };
    GxTweenOptions options{.type = c.type};
    // The two lambdas have different types, so both arms are converted to the callback type to
    // give the conditional a common one. Exactly one of the three slots gets the ending callback
    // and the others just count.
    options.onStart = c.when == ON_START ? gx::tweens::GxTweenCallback(end) : gx::tweens::GxTweenCallback(count);
    options.onUpdate = c.when == ON_UPDATE ? gx::tweens::GxTweenCallback(end) : gx::tweens::GxTweenCallback(count);
    options.onComplete = c.when == ON_COMPLETE ? gx::tweens::GxTweenCallback(end) : gx::tweens::GxTweenCallback(count);
    auto t = manager.tween(&box, {{"y", 100}}, 1, options);
    // The run lasts 1 second in steps of 0.25: onStart and onUpdate come in the first step,
    // onComplete in the fourth.
    const int stepsToEnd = c.when == ON_COMPLETE ? 4 : 1;
    for (int i = 0; i < stepsToEnd; ++i) manager.update(0.25);
    const int callsAtEnd = calls;
    // Taken as found, not compared with a fixed number, because how much has been written depends
    // on which callback ended the tween. What matters is that it stays put.
    const double yAtEnd = box.y;
    EXPECT_FALSE(listed(t.get())) << c.when << " " << c.cancel << " " << c.type;
    // Six steps make 1.5 seconds, longer than a whole run, so a tween that was still alive would
    // call back or move box.y.
    for (int i = 0; i < 6; ++i) manager.update(0.25);
    EXPECT_EQ(calls, callsAtEnd) << c.when << " " << c.cancel << " " << c.type;
    EXPECT_EQ(box.y, yAtEnd) << c.when << " " << c.cancel << " " << c.type;
    EXPECT_TRUE(manager.tweens().empty());
  }
}

TEST_F(TweenTest, PropertyTweenReadsItsStartValuesAfterTheDelay) {
  Box box;
  std::vector<double> seenInUpdate;
  auto t = manager.tween(&box, {{"scale.x", 10}, {"alpha", 0}}, 1,
                         {.onUpdate = [&](GxTween*) { seenInUpdate.push_back(box.scale.x); }, .startDelay = 1});
  manager.update(0.5);
  box.scale.x = 2;      // changed by other code during the delay
  manager.update(0.5);  // reaches the delay: no write yet
  EXPECT_EQ(box.scale.x, 2);
  // The list of resolved properties stays empty until the first step with progress, so changes
  // made to the object during the wait count as its start values.
  EXPECT_TRUE(t->propertyInfos().empty());
  manager.update(0.5);
  // Halfway between the start values read just now and the targets: 2 + (10 - 2) * 0.5 = 6, and
  // alpha goes from 1 to 0.5.
  EXPECT_EQ(box.scale.x, 6);
  EXPECT_EQ(box.alpha, 0.5);
  manager.update(0.25);
  EXPECT_EQ(seenInUpdate, (std::vector<double>{2, 2, 6}));  // each onUpdate sees the previous write
  manager.update(0.25);
  EXPECT_EQ(box.scale.x, 10);
  EXPECT_EQ(box.alpha, 0);
}

TEST_F(TweenTest, BadPropertiesRaiseTheirMessages) {
  struct Case {
    const char* name;
    const char* message;
  };
  for (Case c : {
           Case{"ghost", "The object does not have the property \"ghost\""},
           Case{"nothing", "The object does not have the property \"nothing\""},
           Case{"scale.x.z", "The object does not have the property \"x\" in \"scale.x.z\""},
           Case{"nothing.x", "The object does not have the property \"nothing\" in \"nothing.x\""},
           Case{"broken", "The property \"broken\" is not numeric."},
           Case{"scale", "The property \"scale\" is not numeric."},
       }) {
    Box box;
    // Creating the tween does not look at the names, so even a bad one gets this far and is
    // reported by the first update.
    auto t = manager.tween(&box, {{c.name, 1}}, 1);
    // Caught by hand because the text itself is compared. In "scale.x.z" the culprit named is "x":
    // it exists, but it is a number and cannot hold a "z".
    try {
      manager.update(0.1);
      ADD_FAILURE() << c.name << " raised nothing";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // The failed tween would raise its error again in the next pass, before the new case is
    // reached.
    manager.clear();
  }
  auto t = manager.tween(nullptr, {{"alpha", 1}}, 1);
  EXPECT_THROW(manager.update(0.1), std::runtime_error);
}

TEST_F(TweenTest, NumberTweenHandsOutItsValues) {
  std::vector<double> values;
  auto t = manager.num(1, 0, 2, {}, [&](double v) { values.push_back(v); });
  for (int i = 0; i < 4; ++i) manager.update(0.5);
  // Going from 1 to 0 over 2 seconds, each half second takes off a quarter, and the end value
  // itself is handed out in the final step.
  EXPECT_EQ(values, (std::vector<double>{0.75, 0.5, 0.25, 0}));

  values.clear();
  auto delayed = manager.num(4, 8, 1, {.startDelay = 3}, [&](double v) { values.push_back(v); });
  for (int i = 0; i < 4; ++i) manager.update(1);
  // The value callback also runs during the delay and receives the start value, unlike onUpdate,
  // which stays silent until the delay is reached. Three seconds of waiting give three 4s, then
  // the one-second run ends on 8.
  EXPECT_EQ(values, (std::vector<double>{4, 4, 4, 8}));
}

TEST(UtilPlugins, FrontEndMakesTheGlobalManagersInOrderAndRefusesASecondOfAKind) {
  GxSignal0 stateSwitched;
  gx::system::frontEnds::PluginFrontEnd plugins(&stateSwitched);
  ASSERT_EQ(plugins.list.size(), 2u);
  EXPECT_EQ(plugins.list[0], gx::util::GxTimer::globalManager);
  EXPECT_EQ(plugins.list[1], GxTween::globalManager);
  EXPECT_FALSE(plugins.list[0]->get_visible());

  gx::util::GxTimerManager other;
  // A second timer manager is turned away without an error: add() hands back its argument and the
  // list does not grow.
  EXPECT_EQ(plugins.add(&other), &other);
  EXPECT_EQ(plugins.list.size(), 2u);

  // A timer callback that makes a tween: the tween advances in the same step.
  std::vector<double> values;
  gx::util::GxTimer timer;
  // Timers come first in the plugin list, so the tween made here is already waiting when the tween
  // manager takes its turn. It advances by the same 0.5 seconds and hands out 0.5.
  timer.start(0.5, [&](gx::util::GxTimer*) { GxTween::num(0, 1, 1, {}, [&](double v) { values.push_back(v); }); });
  plugins.update(0.5);
  EXPECT_EQ(values, (std::vector<double>{0.5}));

  stateSwitched.dispatch();
  EXPECT_TRUE(GxTween::globalManager->tweens().empty());
}

}  // namespace
