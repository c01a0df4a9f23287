/*
 * Tests the six sprites that spiral in towards an emission point, from the first update to the end
 * of their one-second life, and then killing and restarting them. The sprites are stepped by hand
 * where exact places are checked, and through a state where running, killing and emitting again
 * matter. The fixture prepares the global statics, the runtime and the embedded images before each
 * test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "bloc/Utility.h"
#include "bloc/Vector.h"
#include "game/BossPreAppearanceEffect.h"
#include "gx/GxG.h"
#include "gx/GxState.h"
#include "support/embedded_assets.h"

namespace {

using game::BossPreAppearanceEffectParticle;
using game::effect_detail::BossPreAppearanceEffect;

class BossAppearance : public ::testing::Test {
 protected:
  void SetUp() override {
    gx::GxG::initStatics();
    bloc::initRuntime();
    test_support::useEmbeddedAssets();
  }
  // x and y give a sprite's corner, so half its size is added to compare centres with the path.
  static double centreX(BossPreAppearanceEffectParticle* s) { return s->get_x() + s->get_width() * 0.5; }
  static double centreY(BossPreAppearanceEffectParticle* s) { return s->get_y() + s->get_height() * 0.5; }
};

TEST_F(BossAppearance, SixSpritesSpiralInOverOneSecondAndDie) {
  BossPreAppearanceEffect effect;
  ASSERT_EQ(effect.sprites.length, 6);
  BossPreAppearanceEffectParticle* first = effect.sprites.members[0];
  BossPreAppearanceEffectParticle* fourth = effect.sprites.members[3];
  EXPECT_EQ(first->numFrames, 60);
  EXPECT_DOUBLE_EQ(first->lifespan, 1.0);
  EXPECT_FALSE(first->get_exists());

  const int free = bloc::Vector::pool().length();
  bloc::Vector* at = bloc::Vector::weak();
  at->setCartesian(0, -330);
  effect.emit(*at);
  // The free count was read before the weak vector was taken, so equality means emit gave it back.
  EXPECT_EQ(bloc::Vector::pool().length(), free);

  first->update(1.0 / 60);
  fourth->update(1.0 / 60);
  EXPECT_NEAR(centreX(first), 515, 1e-9);
  EXPECT_NEAR(centreY(first), -330, 1e-9);
  EXPECT_NEAR(centreX(fourth), -515, 1e-9);
  int updates = 1;
  bool sawHalf = false;
  while (first->get_alive() && updates < 100) {
    // The age is read before the step and the centre after it, so -140 belongs to the update that
    // starts at age 0.5, the 31st.
    if (std::abs(first->age - 0.5) < 1e-9) {
      sawHalf = true;
      first->update(1.0 / 60);
      ++updates;
      EXPECT_NEAR(centreX(first), -140, 1e-6);
      EXPECT_NEAR(centreY(first), -330, 1e-6);
      continue;
    }
    first->update(1.0 / 60);
    ++updates;
  }
  EXPECT_TRUE(sawHalf);
  EXPECT_EQ(updates, 60);
  // Adding 330 takes the emission point out, leaving the distance to it.
  const double dx = centreX(first), dy = centreY(first) + 330;
  EXPECT_NEAR(std::hypot(dx, dy), 15, 1.0);
}

TEST_F(BossAppearance, KillingHidesRunningSpritesAndAnotherEmitRestartsThem) {
  BossPreAppearanceEffect effect;
  gx::GxState state;
  effect.addToState(state);
  effect.killEffects();  // nothing runs: nothing changes
  bloc::Vector at;
  effect.emit(at);
  for (int i = 0; i < 10; ++i) state.update(1.0 / 60);
  for (auto* s : effect.sprites.members) EXPECT_TRUE(s->get_alive());
  effect.killEffects();
  for (auto* s : effect.sprites.members) EXPECT_FALSE(s->get_exists());
  effect.emit(at);
  for (auto* s : effect.sprites.members) EXPECT_EQ(s->age, 0);
  state.clear();
}

}  // namespace
