/*
 * Checks one particle's life without an emitter: reset() brings it into existence, update() ages
 * it and steps its ranges, and reaching the lifespan ends it. Most tests set the lifespan and
 * range ends by hand after reset(), then read the results back from the sprite's own properties.
 * Time steps are passed in directly, so no game loop or clock is involved.
 */
#include "gx/effects/particles/GxParticle.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gx/GxG.h"
#include "gx/math/GxPoint.h"

namespace gx::effects::particles {
namespace {

class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override { GxG::initStatics(); }
};

TEST_F(ParticleTest, NewParticleDoesNotExistAndHasActiveNeutralRanges) {
  GxParticle p;
  EXPECT_FALSE(p.get_exists());
  EXPECT_EQ(p.lifespan, 0);
  EXPECT_TRUE(p.velocityRange.active);
  EXPECT_TRUE(p.colorRange.active);
  EXPECT_EQ(p.colorRange.start, 0xFFFFFFFFu);
  EXPECT_EQ(p.scaleRange.end->get_x(), 1);
  // Compares pointers, not coordinates: changing the end point must not move the start.
  EXPECT_NE(p.scaleRange.start, p.scaleRange.end);
}

TEST_F(ParticleTest, LifeStepsRangesUntilTheUpdateThatKills) {
  // Steps of 0.25 s over a life of 1 s: three steps, then the kill.
  struct Case {
    int updates;
    bool exists;
    double velocityX;
    double alpha;
  };
  // Velocity gains 100 * 0.25 = 25 per step and alpha loses 0.25. The fourth update brings the age
  // to 1 and kills before stepping, so both values stay as the third left them.
  for (Case c : {Case{1, true, 25, 0.75}, Case{3, true, 75, 0.25}, Case{4, false, 75, 0.25}}) {
    GxParticle p;
    p.reset(0, 0);
    p.lifespan = 1;
    p.velocityRange.end->set(100, 0);
    p.alphaRange.end = 0;
    for (int i = 0; i < c.updates; ++i) p.update(0.25);
    EXPECT_EQ(p.get_exists(), c.exists) << c.updates;
    EXPECT_NEAR(p.velocity->get_x(), c.velocityX, 1e-9) << c.updates;
    EXPECT_NEAR(p.get_alpha(), c.alpha, 1e-9) << c.updates;
  }
}

TEST_F(ParticleTest, ColourIsInterpolatedByPercentAndCutTowardsZero) {
  GxParticle p;
  p.reset(0, 0);
  p.lifespan = 1;
  p.colorRange.start = 0xFF000000u;
  p.colorRange.end = 0xFFFFFFFFu;
  p.update(0.5);
  // Half of 255 is 127.5, which is cut to 127 (0x7F), not rounded to 0x80.
  EXPECT_EQ(p.get_color(), 0xFF7F7F7Fu);
  EXPECT_EQ(p.percent, 0.5);
}

TEST_F(ParticleTest, WithoutLifespanOnlyTheSpriteMoves) {
  GxParticle p;
  p.reset(0, 0);
  p.velocity->set(10, 0);
  p.alphaRange.end = 0;  // would be stepped by an endless delta
  p.update(1);
  EXPECT_TRUE(p.get_exists());
  EXPECT_EQ(p.age, 0);
  EXPECT_EQ(p.get_alpha(), 1);
  EXPECT_NEAR(p.get_x(), 10, 1e-9);
  EXPECT_FALSE(std::isnan(p.velocity->get_x()));
}

TEST_F(ParticleTest, ResetBringsAKilledParticleBackForItsOldLifespan) {
  GxParticle p;
  p.reset(0, 0);
  p.lifespan = 0.5;
  p.update(0.5);
  EXPECT_FALSE(p.get_exists());
  p.set_visible(false);
  p.reset(3, 4);
  EXPECT_TRUE(p.get_exists());
  EXPECT_TRUE(p.get_alive());
  EXPECT_TRUE(p.get_visible());
  EXPECT_EQ(p.age, 0);
  EXPECT_EQ(p.lifespan, 0.5);
  p.update(0.25);
  EXPECT_TRUE(p.get_exists());
  p.update(0.25);
  EXPECT_FALSE(p.get_exists());

  // Only a lifespan of zero means endless; a negative one is already exceeded at the first update.
  GxParticle negative;
  negative.reset(0, 0);
  negative.lifespan = -1;
  negative.update(0.01);
  EXPECT_FALSE(negative.get_exists());
}

TEST_F(ParticleTest, DestroyGivesThePointsBack) {
  GxParticle p;
  p.destroy();
  EXPECT_EQ(p.velocityRange.start, nullptr);
  EXPECT_EQ(p.accelerationRange.end, nullptr);
}

}  // namespace
}  // namespace gx::effects::particles
