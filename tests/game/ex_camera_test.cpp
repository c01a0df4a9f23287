// The play camera's shake: full strength at its start, dying away with the
// square of the time left, on both axes, bounded by the camera's height.
#include <gtest/gtest.h>

#include <cmath>

#include "game/ExCamera.h"
#include "gx/camera_support.h"
#include "gx/util/GxAxes.h"

namespace {

using game::ExCamera;

class ExCameraTest : public camera_test::EngineTest {
 protected:
  // Largest offset of the picture from its rest, over the next steps.
  static std::pair<double, double> largestOffset(ExCamera& camera, int steps) {
    double x = 0, y = 0;
    for (int i = 0; i < steps; ++i) {
      const double restX = camera.flashSprite->get_x();
      const double restY = camera.flashSprite->get_y();
      camera.update(1.0 / 60);
      x = std::max(x, std::fabs(camera.flashSprite->get_x() - restX));
      y = std::max(y, std::fabs(camera.flashSprite->get_y() - restY));
      camera.updateFlashSpritePosition();
    }
    return {x, y};
  }
};

TEST_F(ExCameraTest, StartsTransparentAndShakesNothingWithoutDuration) {
  ExCamera camera(0, 0, 64, 48);
  EXPECT_EQ(camera.bgColor, 0u);
  bool done = false;
  camera.shake(0.5, 0, [&] { done = true; });
  EXPECT_EQ(largestOffset(camera, 5), std::make_pair(0.0, 0.0));
  EXPECT_FALSE(done);
}

TEST_F(ExCameraTest, TheShakeDiesAwayAndEndsAtRest) {
  ExCamera camera(0, 0, 200, 48);  // wide: the bound is still the height
  int done = 0;
  camera.shake(
      0.5, 0.5, [&] { ++done; }, true, gx::util::GxAxes::X);  // both axes anyway
  const double bound = 0.5 * 48;
  auto early = largestOffset(camera, 10);
  EXPECT_LE(early.first, bound);
  EXPECT_LE(early.second, bound);
  EXPECT_GT(early.second, 0);  // the y axis moves although x alone was asked
  // With 0.1 s left the amplitude is at most (0.2)^2 of the start.
  largestOffset(camera, 14);
  auto late = largestOffset(camera, 5);
  EXPECT_LE(late.first, bound * 0.04 + 1e-9);
  EXPECT_LE(late.second, bound * 0.04 + 1e-9);
  EXPECT_EQ(done, 0);
  // The step that reaches the end calls the completion and leaves the picture at rest.
  std::pair<double, double> last{-1, -1};
  for (int i = 0; i < 5 && done == 0; ++i) last = largestOffset(camera, 1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(last, std::make_pair(0.0, 0.0));
}

TEST_F(ExCameraTest, ForceDecidesWhetherARunningShakeIsReplaced) {
  ExCamera camera(0, 0, 64, 48);
  camera.shake(0.1, 1.0);
  camera.update(0.5);
  camera.shake(0.3, 2.0, nullptr, false);
  EXPECT_DOUBLE_EQ(camera._fxShakeDuration, 0.5);
  EXPECT_DOUBLE_EQ(camera._fxShakeIntensity, 0.1);
  camera.shake(0.3, 2.0);
  EXPECT_DOUBLE_EQ(camera._fxShakeDuration, 2.0);
  EXPECT_DOUBLE_EQ(camera.currentShakeTotalDuration, 2.0);
  EXPECT_DOUBLE_EQ(camera._fxShakeIntensity, 0.3);
}

}  // namespace
