// How sprites hand their frames to the cameras: visibility, the draw matrix,
// pixel snapping, skipped draws and the game's base sprite.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gx/GxSprite.h"
#include "gx/camera_support.h"
#include "gx/graphics/GxGraphic.h"
#include "gx/graphics/frames/GxFrame.h"
#include "gx/graphics/tile/GxDrawQuadsItem.h"

using gx::GxCamera;
using gx::GxG;
using gx::GxSprite;

namespace {

using SpriteDrawTest = camera_test::SmallLockedCamerasTest;

TEST_F(SpriteDrawTest, MatrixTurnsAndScalesAboutTheOrigin) {
  GxSprite sprite(100, 50, camera_test::solid(10, 20, 0xFFFFFFFF));
  sprite.scale->set(2, 2);
  sprite.set_angle(90);
  sprite.draw();
  std::vector<double> m = camera_test::drawnMatrices(GxG::camera);
  ASSERT_EQ(m.size(), 6u);
  EXPECT_NEAR(m[0], 0, 1e-12);
  EXPECT_NE(m[0], 0);  // 2 x cos 90 degrees is not exactly 0
  EXPECT_EQ(m[1], 2);
  EXPECT_EQ(m[2], -2);
  EXPECT_NEAR(m[3], 0, 1e-12);
  EXPECT_EQ(m[4], 125);
  EXPECT_EQ(m[5], 50);
  // Frame point (5, 10) lands on (105, 60).
  EXPECT_NEAR(m[0] * 5 + m[2] * 10 + m[4], 105, 1e-9);
  EXPECT_NEAR(m[1] * 5 + m[3] * 10 + m[5], 60, 1e-9);
}

TEST_F(SpriteDrawTest, PixelPerfectRenderFloorsTheTranslationLast) {
  GxSprite sprite(100.7, 50.2, camera_test::solid(10, 20, 0xFFFFFFFF));
  sprite.scale->set(2, 2);
  sprite.set_angle(90);
  sprite.pixelPerfectRender = true;
  sprite.draw();
  std::vector<double> m = camera_test::drawnMatrices(GxG::camera);
  ASSERT_EQ(m.size(), 6u);
  EXPECT_EQ(m[4], 125);  // 125.7 floored
  EXPECT_EQ(m[5], 50);   // 50.2 floored
}

TEST_F(SpriteDrawTest, BakedRotationLeavesTheMatrixUnturned) {
  GxSprite sprite(0, 0, camera_test::solid(10, 10, 0xFFFFFFFF));
  sprite.set_angle(45);
  sprite.bakedRotationAngle = 10;
  sprite.draw();
  std::vector<double> m = camera_test::drawnMatrices(GxG::camera);
  ASSERT_EQ(m.size(), 6u);
  EXPECT_EQ(m[0], 1);
  EXPECT_EQ(m[1], 0);
}

TEST_F(SpriteDrawTest, ScrollAndOffsetMoveTheDrawnPosition) {
  GxSprite sprite(30, 40, camera_test::solid(10, 10, 0xFFFFFFFF));
  sprite.offset->set(2, 3);
  GxG::camera->scroll->set(10, 5);
  sprite.scrollFactor->set(0.5, 1);
  sprite.draw();
  std::vector<double> m = camera_test::drawnMatrices(GxG::camera);
  ASSERT_EQ(m.size(), 6u);
  EXPECT_EQ(m[4], 30 - 5 - 2);
  EXPECT_EQ(m[5], 40 - 5 - 3);
}

TEST_F(SpriteDrawTest, SkipsInvisibleSpritesFramesAndCameras) {
  GxSprite sprite(0, 0, camera_test::solid(10, 10, 0xFFFFFFFF));
  sprite.set_alpha(0);
  sprite.draw();
  EXPECT_TRUE(camera_test::drawnMatrices(GxG::camera).empty());
  sprite.set_alpha(0.001);
  sprite.draw();
  EXPECT_EQ(camera_test::drawnMatrices(GxG::camera).size(), 6u);

  // A clip that leaves nothing.
  GxG::cameras->lock();
  gx::math::GxRect nothing(0, 0, 0, 0);
  sprite.set_clipRect(&nothing);
  sprite.draw();
  EXPECT_TRUE(camera_test::drawnMatrices(GxG::camera).empty());

  // Two cameras, one hidden: only the visible one receives the sprite.
  sprite.set_clipRect(nullptr);
  GxCamera* hidden = make();
  GxG::cameras->add(hidden);
  GxG::cameras->lock();
  hidden->set_visible(false);
  sprite.draw();
  EXPECT_EQ(camera_test::drawnMatrices(GxG::camera).size(), 6u);
  EXPECT_TRUE(camera_test::drawnMatrices(hidden).empty());
}

TEST_F(SpriteDrawTest, FrameOfADestroyedGraphicDrawsNothing) {
  auto bitmap = camera_test::solid(10, 10, 0xFFFFFFFF);
  GxSprite sprite(0, 0, bitmap);
  gx::graphics::GxGraphic* graphic = sprite.get_graphic();
  cache.remove(graphic);  // destroyed under the sprite
  ASSERT_TRUE(graphic->isDestroyed());
  sprite.draw();
  EXPECT_TRUE(camera_test::drawnMatrices(GxG::camera).empty());
}

// A sprite that leaves the copy of its current frame to the drawing code, as particles and actors do.
class FrameItselfSprite : public GxSprite {
 public:
  FrameItselfSprite(double x, double y) : GxSprite(x, y) { _copyFrameWhenDrawn = true; }
};

// The source rectangles and matrices a camera holds, ten numbers a quad.
std::vector<double> drawnQuads(GxCamera* camera) {
  std::vector<double> all;
  for (auto* item = camera->_drawStack._headOfDrawStack; item != nullptr; item = item->next) {
    auto* quads = static_cast<gx::graphics::tile::GxDrawQuadsItem*>(item);
    for (int q = 0; q < quads->numQuads(); ++q) {
      for (int k = 0; k < 4; ++k) all.push_back(quads->rects[size_t(4 * q + k)]);
      for (int k = 0; k < 6; ++k) all.push_back(quads->transforms[size_t(6 * q + k)]);
    }
  }
  return all;
}

TEST_F(SpriteDrawTest, SpriteDrawingItsFrameItselfDrawsWhatTheCopyWould) {
  auto strip = camera_test::solid(40, 10, 0xFFFFFFFF);
  GxSprite copying(30, 40);
  FrameItselfSprite itself(30, 40);
  gx::math::GxRect clip(2, 1, 5, 6);
  struct Step {
    int frame;
    bool clipped, flipped;
  };
  // Frames changed between draws, a clip set and taken away again, a flip.
  const Step steps[] = {{3, false, false}, {1, false, false}, {2, true, false},
                        {0, true, false},  {3, false, false}, {1, false, true}};
  for (GxSprite* sprite : {&copying, static_cast<GxSprite*>(&itself)}) {
    sprite->loadGraphic(strip, true, 10);
    sprite->set_useFramePixels(false);
  }
  for (const Step& step : steps) {
    std::vector<double> drawn[2];
    int i = 0;
    for (GxSprite* sprite : {&copying, static_cast<GxSprite*>(&itself)}) {
      sprite->animation->set_frameIndex(step.frame);
      sprite->set_clipRect(step.clipped ? &clip : nullptr);
      sprite->flipX = step.flipped;
      GxG::cameras->lock();
      sprite->draw();
      drawn[i++] = drawnQuads(GxG::camera);
    }
    ASSERT_EQ(drawn[0].size(), 10u) << step.frame;
    EXPECT_EQ(drawn[1], drawn[0]) << step.frame << (step.clipped ? " clipped" : "");
  }
  // Where the frames lie on the strip: the last frame shown starts 10 pixels in.
  EXPECT_EQ(drawnQuads(GxG::camera)[0], 10);
}

TEST_F(SpriteDrawTest, SpriteDrawingItsFrameItselfDrawsNothingOfADestroyedGraphic) {
  FrameItselfSprite sprite(0, 0);
  sprite.loadGraphic(camera_test::solid(20, 10, 0xFFFFFFFF), true, 10);
  sprite.set_useFramePixels(false);
  sprite.animation->set_frameIndex(1);
  cache.remove(sprite.get_graphic());
  sprite.draw();
  EXPECT_TRUE(camera_test::drawnMatrices(GxG::camera).empty());
}

struct OnScreenCase {
  double x, angle;
  bool onScreen;
};

class SpriteOnScreenTest : public SpriteDrawTest, public ::testing::WithParamInterface<OnScreenCase> {};

TEST_P(SpriteOnScreenTest, BoxMustOverlapTheView) {
  GxSprite sprite(GetParam().x, 0, camera_test::solid(10, 20, 0xFFFFFFFF));
  sprite.set_angle(GetParam().angle);
  EXPECT_EQ(sprite.isOnScreen(GxG::camera), GetParam().onScreen);
}

// A 10 x 20 frame: unturned, its right edge must pass the view's left edge;
// turned, a square of 2 x 14.1421356237 around the origin (5, 10) is used.
INSTANTIATE_TEST_SUITE_P(Edges, SpriteOnScreenTest,
                         ::testing::Values(OnScreenCase{-10, 0, false}, OnScreenCase{-9.5, 0, true},
                                           OnScreenCase{200, 0, false}, OnScreenCase{199.9, 0, true},
                                           OnScreenCase{-19.1421356237, 45, false}, OnScreenCase{-19.1, 45, true}));

}  // namespace
