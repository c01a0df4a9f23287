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
