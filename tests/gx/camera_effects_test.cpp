// Flash, fade and shake: timing, replacement rules and the shake's displacement.
#include <gtest/gtest.h>

#include <cmath>

#include "gx/camera_support.h"

using gx::GxCamera;
using gx::GxG;
using gx::util::GxAxes;

namespace {

// The size sets the limits of the shake test: an intensity of 0.05 allows 0.05 * 640 = 32 pixels
// across and 0.05 * 930 = 46.5 down.
class CameraEffectsTest : public camera_test::EngineTest {
 protected:
  CameraEffectsTest() {
    gameWidth = 640;
    gameHeight = 930;
  }
  static constexpr double kStep = 1.0 / 60;
};

TEST_F(CameraEffectsTest, FlashFadesAwayInItsDurationAndCompletesOnce) {
  GxCamera camera;
  int done = 0;
  camera.flash(0xFFFFFFFF, 1, [&] { ++done; });
  EXPECT_EQ(camera._fxFlashAlpha, 1);
  for (int n = 1; n <= 59; ++n) {
    camera.update(kStep);
    // Each step takes 1/60 from the alpha, so after 59 steps 1/60 is left and the callback is
    // still due; the 60th step uses it up.
    ASSERT_NEAR(camera._fxFlashAlpha, 1 - n / 60.0, 1e-9);
  }
  EXPECT_EQ(done, 0);
  camera.update(kStep);
  EXPECT_EQ(done, 1);
  camera.update(kStep);
  camera.update(kStep);
  EXPECT_EQ(done, 1);
}

TEST_F(CameraEffectsTest, RunningEffectsAreReplacedOnlyWhenForced) {
  GxCamera camera;
  camera.flash(0xFFFF0000, 1);
  camera.update(0.5);
  // The red flash is half done, so without force this call changes neither its colour nor its
  // alpha.
  camera.flash(0xFF00FF00, 1);
  EXPECT_EQ(camera._fxFlashColor, 0xFFFF0000u);
  EXPECT_NEAR(camera._fxFlashAlpha, 0.5, 1e-12);
  camera.flash(0xFF00FF00, 1, nullptr, true);
  EXPECT_EQ(camera._fxFlashColor, 0xFF00FF00u);
  EXPECT_EQ(camera._fxFlashAlpha, 1);

  // A fade out of 0.5 s darkens and stays; another fade is ignored until it is done.
  int faded = 0;
  camera.fade(0xFF000000, 0.5, false, [&] { ++faded; });
  camera.update(0.25);
  camera.fade(0xFFFFFFFF, 0.1, true);
  EXPECT_FALSE(camera._fxFadeIn);
  // A fade out starts at 0.000001, not 0, and 0.25 s of 0.5 s adds a half. The fade in requested
  // above would have changed both the direction and this value.
  EXPECT_NEAR(camera._fxFadeAlpha, 0.500001, 1e-9);
  camera.update(0.25);
  EXPECT_EQ(camera._fxFadeAlpha, 1);
  EXPECT_EQ(faded, 1);
  camera.update(1);
  EXPECT_EQ(camera._fxFadeAlpha, 1);  // stays covered
  // No force is needed here, because the fade out has completed even though it still covers the
  // view.
  camera.fade(0xFFFFFFFF, 0.1, true);
  EXPECT_TRUE(camera._fxFadeIn);
  // A fade in starts just below 1. The 0.1 s step would take it to -0.000001, and the alpha is
  // held at 0.
  EXPECT_EQ(camera._fxFadeAlpha, 0.999999);
  camera.update(0.1);
  EXPECT_EQ(camera._fxFadeAlpha, 0);
  EXPECT_TRUE(camera._fxFadeCompleted);
}

TEST_F(CameraEffectsTest, ZeroDurationsEndInTheNextStep) {
  GxCamera camera;
  int calls = 0;
  camera.flash(0xFFFFFFFF, 0, [&] { ++calls; });
  camera.fade(0xFF000000, -1, false, [&] { ++calls; });
  // Durations of 0 or less are replaced by this small positive one, so the effect is over after
  // any normal step.
  EXPECT_EQ(camera._fxFlashDuration, 0.000001);
  camera.update(kStep);
  // The flash alpha may end below 0, hence the inequality, while the fade alpha is held at exactly
  // 1.
  EXPECT_LE(camera._fxFlashAlpha, 0);
  EXPECT_EQ(camera._fxFadeAlpha, 1);
  EXPECT_EQ(calls, 2);

  // A shake of duration 0 never moves and calls nothing.
  const double restX = camera.flashSprite->get_x();
  camera.shake(0.05, 0, [&] { ++calls; });
  camera.update(kStep);
  EXPECT_EQ(camera.flashSprite->get_x(), restX);
  EXPECT_EQ(calls, 2);
}

struct ShakeCase {
  GxAxes axes;
  bool movesX, movesY;
};

class CameraShakeTest : public CameraEffectsTest, public ::testing::WithParamInterface<ShakeCase> {};

TEST_P(CameraShakeTest, DisplacesFromRestWithinTheIntensityForItsDuration) {
  GxCamera camera;  // 640 x 930 at zoom 1, scale 1
  // The resting place need not be 0, so displacements are measured from it.
  const double restX = camera.flashSprite->get_x();
  const double restY = camera.flashSprite->get_y();
  int done = 0;
  camera.shake(
      0.05, 0.5, [&] { ++done; }, true, GetParam().axes);
  bool movedX = false, movedY = false;
  // 29 steps make about 0.483 s, so the shake of 0.5 s is still running after the loop.
  for (int n = 1; n < 30; ++n) {
    camera.update(kStep);
    const double dx = camera.flashSprite->get_x() - restX;
    const double dy = camera.flashSprite->get_y() - restY;
    ASSERT_LE(std::abs(dx), 32);
    ASSERT_LE(std::abs(dy), 46.5);
    // Once set, the flag stays set, so an axis that should rest must show a displacement of
    // exactly 0 in every step.
    movedX = movedX || dx != 0;
    movedY = movedY || dy != 0;
  }
  EXPECT_EQ(movedX, GetParam().movesX);
  EXPECT_EQ(movedY, GetParam().movesY);
  EXPECT_EQ(done, 0);
  // The extra 1e-9 carries the sum of 30 rounded steps past 0.5 s, so the shake surely ends here.
  camera.update(kStep + 1e-9);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(camera.flashSprite->get_x(), restX);
  EXPECT_EQ(camera.flashSprite->get_y(), restY);
}

INSTANTIATE_TEST_SUITE_P(Axes, CameraShakeTest,
                         ::testing::Values(ShakeCase{GxAxes::XY, true, true}, ShakeCase{GxAxes::X, true, false},
                                           ShakeCase{GxAxes::Y, false, true}));

}  // namespace
