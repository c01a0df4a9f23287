#include "hostkit/app/FramePacer.h"

#include <gtest/gtest.h>

using hostkit::app::FramePacer;

TEST(FramePacer, KeepsTheAverageRateAtEveryFrameRate) {
  for (double fps : {60.0, 30.0, 10.0}) {
    SCOPED_TRACE(fps);
    const double period = 1000.0 / fps;
    FramePacer pacer;
    pacer.setFrameRate(fps);
    pacer.reset(1000);
    double now = 1000;
    for (int frame = 0; frame < 100; ++frame) {
      now = pacer.nextFrameAt() + (frame % 3) * 0.7;  // each frame starts a little late, up to 1.4 ms
      EXPECT_EQ(pacer.remaining(now), 0);
      pacer.frameStarted(now);
    }
    // 100 frames started: the 101st is due 100 periods after the first, lateness made up.
    EXPECT_NEAR(pacer.nextFrameAt(), 1000 + 100 * period, 1e-6);
    EXPECT_NEAR(pacer.remaining(pacer.nextFrameAt() - 5), 5, 1e-9);
  }
}

TEST(FramePacer, AFrameMoreThanAPeriodLateStartsANewSchedule) {
  FramePacer pacer;
  pacer.setFrameRate(60);
  pacer.reset(0);
  pacer.frameStarted(0);
  EXPECT_NEAR(pacer.nextFrameAt(), 1000.0 / 60, 1e-9);
  pacer.frameStarted(500);  // a stall: the frames missed are not rushed through
  EXPECT_NEAR(pacer.nextFrameAt(), 500 + 1000.0 / 60, 1e-9);
  EXPECT_GT(pacer.remaining(501), 15);
}

TEST(FramePacer, ANewRateTakesEffectAtTheNextFrame) {
  FramePacer pacer;
  pacer.setFrameRate(60);
  pacer.reset(0);
  pacer.frameStarted(0);
  pacer.setFrameRate(10);  // focus lost
  pacer.frameStarted(pacer.nextFrameAt());
  EXPECT_NEAR(pacer.nextFrameAt(), 1000.0 / 60 + 100, 1e-9);
  pacer.setFrameRate(0);  // unpaced
  pacer.frameStarted(200);
  EXPECT_EQ(pacer.remaining(200), 0);
}

// The rate raised while a slow frame is scheduled (a window that gets its focus back goes from 10
// frames a second to 60): the next frame is due one new period after the last frame's deadline,
// at once when that has passed, and the new rate is kept from there.
TEST(FramePacer, AHigherRateBringsTheNextFrameForward) {
  struct Case {
    double dueIn;  // ms from the rise until the frame scheduled at 10 a second
    double remaining;
  };
  const Case cases[] = {
      {90, 1000.0 / 60 - 10},  // the last frame 10 ms ago
      {100, 1000.0 / 60},      // the rate raised as a frame starts
      {20, 0},                 // the last frame 80 ms ago: due at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dueIn);
    FramePacer pacer;
    pacer.setFrameRate(10);
    pacer.reset(0);
    pacer.frameStarted(0);
    const double now = 100 - c.dueIn;
    pacer.setFrameRate(60);
    EXPECT_LE(pacer.remaining(now), 1000.0 / 60 + 1e-9);  // within a 60th of a second
    EXPECT_NEAR(pacer.remaining(now), c.remaining, 1e-9);
    const double start = now + pacer.remaining(now);
    pacer.frameStarted(start);
    EXPECT_NEAR(pacer.nextFrameAt(), start + 1000.0 / 60, 1e-9);
  }
}
