/*
 * Drives timers by hand, with chosen elapsed times instead of a clock. A started timer joins its
 * manager's list; each update advances the listed timers first and then runs the callbacks of
 * those that completed a loop, so a callback can restart, cancel or delete timers whose own
 * callbacks are still waiting. The tests check the list's order and content, the timers' counters
 * and which callbacks ran. A state switch signal, which the manager listens to, empties the list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gx/util/GxSignal.h"
#include "gx/util/GxTimer.h"
#include "gx/util/GxTimerManager.h"

using gx::util::GxSignal0;
using gx::util::GxTimer;
using gx::util::GxTimerManager;

namespace {

struct TimerTest : ::testing::Test {
  // Declared before the manager, which takes its address: members are built in this order and
  // destroyed in reverse, so the signal outlives its listener.
  GxSignal0 stateSwitched;
  GxTimerManager manager{&stateSwitched};
  std::vector<std::string> log;
  int step = 0;

  // The step is counted before the update, so a callback reads the number of the update it runs
  // in, starting at 1.
  void run(int steps, double elapsed) {
    for (int i = 0; i < steps; ++i) {
      ++step;
      manager.update(elapsed);
    }
  }
  // Compares addresses only and does not look into the listed timers.
  bool listed(const GxTimer& t) const {
    for (GxTimer* x : manager.timers()) {
      if (x == &t) return true;
    }
    return false;
  }
};

TEST_F(TimerTest, LoopsCallBackAtTheirEndsAndAFinishedTimerIsOutBeforeItsLastCallback) {
  GxTimer t(&manager);
  std::vector<int> calls;
  t.start(
      2,
      [&](GxTimer* timer) {
        calls.push_back(step);
        if (timer->_loopsCounter == 3) {
          EXPECT_TRUE(timer->finished);
          EXPECT_FALSE(timer->active);
          EXPECT_FALSE(listed(*timer));
        } else {
          EXPECT_TRUE(listed(*timer));
        }
      },
      3);
  // Loops of 2 end at steps 2, 4 and 6; the two further steps would show a fourth call.
  run(8, 1);
  EXPECT_EQ(calls, (std::vector<int>{2, 4, 6}));
  EXPECT_TRUE(t.finished);
}

TEST_F(TimerTest, OneStepCanCountSeveralLoopsAndCallsBackOnce) {
  // In the first case 5 holds two loops of 2 and leaves 1. In the second, -3 and -2 act as 3 and
  // 2: 6 of the 7 are used, 1 is left and the timer is finished.
  struct Case {
    double time;
    int loops;
    double elapsed;
    int expectedLoops;
    double expectedRest;
    bool expectedFinished;
  };
  for (Case c : {
           Case{2, 0, 5, 2, 1, false},          // endless: the rest carries over
           Case{-3, -2, 7, 2, 1, true},         // negative arguments count as positive; counting stops at the end
           Case{0, 4, 0.016, 4, 0.016, true},   // no time: every loop completes in the first update
           Case{0, 0, 0.016, 1, 0.016, false},  // no time, endless: one loop per update
       }) {
    GxTimer t(&manager);
    int calls = 0;
    t.start(
        c.time, [&](GxTimer*) { ++calls; }, c.loops);
    manager.update(c.elapsed);
    EXPECT_EQ(t._loopsCounter, c.expectedLoops) << c.time << "/" << c.loops;
    EXPECT_DOUBLE_EQ(t._timeCounter, c.expectedRest) << c.time << "/" << c.loops;
    EXPECT_EQ(t.finished, c.expectedFinished) << c.time << "/" << c.loops;
    EXPECT_EQ(calls, 1) << c.time << "/" << c.loops;
    // The endless cases are still active here; cancelling takes them out of the manager that the
    // next case uses.
    t.cancel();
  }
}

TEST_F(TimerTest, EndlessTimerWithoutTimeCountsOneLoopPerUpdate) {
  GxTimer t(&manager);
  int calls = 0;
  t.start(
      0, [&](GxTimer*) { ++calls; }, 0);
  run(3, 0.5);
  EXPECT_EQ(t._loopsCounter, 3);
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(t.active);
}

TEST_F(TimerTest, RestartFromItsOwnCallbackRequeuesAtTheEnd) {
  GxTimer a(&manager), b(&manager);
  int aCalls = 0;
  a.start(1, [&](GxTimer* self) {
    // Restarts once only, with its own callback; the second call leaves it finished.
    if (++aCalls == 1) self->start(1, self->onComplete, 1);
  });
  b.start(10);
  manager.update(1);
  ASSERT_EQ(manager.timers(), (std::vector<GxTimer*>{&b, &a}));
  EXPECT_EQ(a._timeCounter, 0);  // counted from the next step
  manager.update(1);
  EXPECT_EQ(aCalls, 2);
}

TEST_F(TimerTest, CancellingAWaitingTimerKeepsItsCallbackButDestroyDropsIt) {
  GxTimer a(&manager), b(&manager), c(&manager), d(&manager);
  std::vector<std::string> calls;
  a.start(1, [&](GxTimer*) {
    calls.push_back("A");
    b.cancel();
    // a itself left first (its last loop); b leaves at once, the last timer taking its place
    EXPECT_EQ(manager.timers(), (std::vector<GxTimer*>{&d, &c}));
    // All three timers end in this update, so the callbacks of b and c are already waiting: the
    // cancelled b still calls back, the destroyed c does not.
    c.destroy();
  });
  b.start(1, [&](GxTimer*) { calls.push_back("B"); });
  c.start(1, [&](GxTimer*) { calls.push_back("C"); });
  d.start(5);
  manager.update(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(manager.timers(), (std::vector<GxTimer*>{&d}));
}

TEST_F(TimerTest, ATimerDeletedWhileItsCallbackWaitsIsSkipped) {
  // Held by pointer so that a's callback can delete it in the middle of the update, while its own
  // callback is due.
  auto b = std::make_unique<GxTimer>(&manager);
  GxTimer a(&manager);
  std::vector<std::string> calls;
  a.start(1, [&](GxTimer*) {
    calls.push_back("A");
    b.reset();
  });
  b->start(1, [&](GxTimer*) { calls.push_back("B"); });
  manager.update(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"A"}));
  EXPECT_TRUE(manager.timers().empty());
}

TEST_F(TimerTest, StateSwitchEmptiesTheListAndOnlyCancelLetsATimerRejoin) {
  GxTimer t(&manager);
  int calls = 0;
  t.start(
      1, [&](GxTimer*) { ++calls; }, 0);
  // The manager drops its list without telling the timers, so t keeps its flags although no update
  // reaches it.
  stateSwitched.dispatch();
  EXPECT_TRUE(manager.timers().empty());
  EXPECT_TRUE(t.active);
  EXPECT_TRUE(t._inManager);

  t.start(1, t.onComplete, 0);  // still believes it is listed
  manager.update(1);
  EXPECT_EQ(calls, 0);

  // Cancelling clears the timer's belief that it is listed, so the next start really adds it.
  t.cancel();
  t.start(1, t.onComplete, 0);
  manager.update(1);
  EXPECT_EQ(calls, 1);
}

TEST_F(TimerTest, DestroyedManagerStopsListening) {
  GxTimer t(&manager);
  t.start(1);
  manager.destroy();
  EXPECT_TRUE(manager.timers().empty());
  EXPECT_FALSE(manager.get_exists());
  EXPECT_EQ(stateSwitched.numListeners(), 0u);
}

}  // namespace
