/*
 * Checks how a flicker toggles an object's visibility from a timer, how it ends, and what a second
 * call on the same object does. The tests move time by hand: run() updates one timer manager,
 * which SetUp installs as the global one, so a toggle happens only inside run(). The manager and
 * the pool of flickers carry over from test to test, while the object is new each time.
 */
#include "gx/effects/GxFlicker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gx/GxG.h"
#include "gx/GxObject.h"
#include "gx/util/GxTimer.h"
#include "gx/util/GxTimerManager.h"

namespace gx::effects {
namespace {

class FlickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GxG::initStatics();
    util::GxTimer::globalManager = &timers();
  }
  void TearDown() override {
    // The manager outlives this fixture, so the flicker is released here, before the object it
    // toggles is destroyed.
    GxFlicker::stopFlickering(&object);
    util::GxTimer::globalManager = nullptr;
  }
  // Engine steps of `step` seconds.
  void run(int steps, double step = 0.04) {
    for (int i = 0; i < steps; ++i) timers().update(step);
  }

  // Pooled flickers keep their last timer, so the manager lives as long as the
  // program, as the engine's does.
  static util::GxTimerManager& timers() {
    static util::GxTimerManager manager;
    return manager;
  }
  GxObject object;
};

TEST_F(FlickerTest, LoopCountIsTheTruncatedQuotient) {
  struct Case {
    double duration, interval;
    int loops;
  };
  // The quotient is cut, not rounded: 0.5 / 0.04 is 12.5 and gives 12, and 0.3 / 0.1 falls just
  // below 3 in doubles and gives 2. A duration shorter than the interval gives 0 loops, which
  // means endless.
  for (Case c : {Case{1, 0.04, 25}, Case{0.5, 0.04, 12}, Case{0.3, 0.1, 2}, Case{0.03, 0.04, 0}, Case{0, 0.04, 0}}) {
    GxFlicker* f = GxFlicker::flicker(&object, c.duration, c.interval);
    EXPECT_EQ(f->timer->loops, c.loops) << c.duration << " / " << c.interval;
    GxFlicker::stopFlickering(&object);
  }
}

TEST_F(FlickerTest, CompletesAtTheEndVisibilityAfterTheLastProgress) {
  for (bool endVisibility : {true, false}) {
    std::vector<std::string> log;
    GxFlicker::flicker(
        &object, 0.2, 0.04, endVisibility, true, [&](GxFlicker*) { log.push_back("complete"); },
        [&](GxFlicker*) { log.push_back(object.get_visible() ? "shown" : "hidden"); });
    EXPECT_TRUE(object.get_visible());  // the first toggle waits an interval
    run(5);
    EXPECT_EQ(log, (std::vector<std::string>{"hidden", "shown", "hidden", "shown", "hidden", "complete"}));
    EXPECT_EQ(object.get_visible(), endVisibility);
    EXPECT_FALSE(GxFlicker::isFlickering(&object));
    object.set_visible(true);
  }
}

TEST_F(FlickerTest, StopLeavesTheObjectVisibleAndEndlessFlickersNeedIt) {
  GxFlicker::flicker(&object, 0.03, 0.04, false);
  // The 0 loops of 0.03 / 0.04 keep it running, and an odd number of toggles leaves the object
  // hidden. Stopping then shows it, even though the end visibility passed here is false.
  run(51);
  EXPECT_TRUE(GxFlicker::isFlickering(&object));
  EXPECT_FALSE(object.get_visible());
  GxFlicker::stopFlickering(&object);
  EXPECT_TRUE(object.get_visible());
  EXPECT_FALSE(GxFlicker::isFlickering(&object));
  GxFlicker::stopFlickering(&object);  // nothing bound: nothing happens
}

TEST_F(FlickerTest, RestartRules) {
  GxFlicker* first = GxFlicker::flicker(&object, 1, 0.04);
  run(1);
  EXPECT_FALSE(object.get_visible());
  // With the restart argument false, the running flicker comes back unchanged and the new duration
  // and interval are dropped.
  EXPECT_EQ(GxFlicker::flicker(&object, 5, 0.5, true, false), first);
  EXPECT_EQ(first->duration, 1);
  GxFlicker* again = GxFlicker::flicker(&object, 1, 0.04);
  EXPECT_EQ(again, first);  // the pool hands the same flicker back
  EXPECT_TRUE(object.get_visible());
  run(1);
  EXPECT_FALSE(object.get_visible());
}

TEST_F(FlickerTest, IntervalFromTheLastStepAndOneToggleAStep) {
  GxG::elapsed = 0.05;
  // An interval of 0 is replaced by GxG::elapsed, so 1 / 0.05 makes 20 loops.
  GxFlicker* f = GxFlicker::flicker(&object, 1, 0);
  EXPECT_EQ(f->interval, 0.05);
  EXPECT_EQ(f->timer->loops, 20);
  run(1, 0.1);  // two intervals pass: one toggle
  EXPECT_FALSE(object.get_visible());
}

}  // namespace
}  // namespace gx::effects
