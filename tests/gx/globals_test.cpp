/*
 * Checks the class-wide values without a game: initStatics gives the defaults, and reset brings
 * changed values back and works out the world bounds from the current width and height.
 */
#include <gtest/gtest.h>

#include "gx/GxG.h"

using gx::GxG;

TEST(CoreGlobals, StaticDefaultsAndReset) {
  GxG::initStatics();
  EXPECT_EQ(GxG::worldDivisions, 6);
  EXPECT_EQ(GxG::maxElapsed, 0.1);
  EXPECT_EQ(GxG::timeScale, 1.0);
  EXPECT_TRUE(GxG::autoPause);
  EXPECT_TRUE(GxG::fixedTimestep);
  ASSERT_NE(GxG::worldBounds, nullptr);
  ASSERT_NE(GxG::random, nullptr);
  gx::math::GxRect* bounds = GxG::worldBounds;
  GxG::initStatics();
  EXPECT_EQ(GxG::worldBounds, bounds);  // running it again keeps the objects

  GxG::width = 640;
  GxG::height = 930;
  GxG::worldDivisions = 4;
  GxG::timeScale = 2;
  GxG::elapsed = 0.5;
  // Each reset draws a new seed, so several are tried against the range 1 to 2^31 - 2.
  for (int i = 0; i < 20; ++i) {
    GxG::reset();
    EXPECT_GE(GxG::random->initialSeed, 1);
    EXPECT_LE(GxG::random->initialSeed, 2147483646);
    EXPECT_EQ(GxG::random->get_currentSeed(), GxG::random->initialSeed);
  }
  EXPECT_EQ(GxG::worldBounds->x, -10);
  EXPECT_EQ(GxG::worldBounds->y, -10);
  // 640 plus a margin of 10 on both sides.
  EXPECT_EQ(GxG::worldBounds->width, 660);
  EXPECT_EQ(GxG::worldBounds->height, 950);
  EXPECT_EQ(GxG::worldDivisions, 6);
  EXPECT_EQ(GxG::timeScale, 1.0);
  EXPECT_EQ(GxG::elapsed, 0);
  // Class-wide values outlive the test, so the sizes are not left for the next one.
  GxG::width = GxG::height = 0;
}
