// The game's base sprite: half sizes, placement by centre, the hit box and the
// smoothing setting read at construction.

#include "actor/BasicSprite.h"

#include <gtest/gtest.h>

#include <vector>

#include "gx/camera_support.h"
#include "gx/graphics/tile/GxDrawQuadsItem.h"

using game::BasicSprite;
using gx::GxG;

namespace {

using BasicSpriteTest = camera_test::SmallLockedCamerasTest;

TEST_F(BasicSpriteTest, CachesHalfSizesAndCentresItsHitBox) {
  bool smoothing = true;
  BasicSprite::antialiasingSetting = &smoothing;
  BasicSprite sprite;
  smoothing = false;
  EXPECT_TRUE(sprite.get_antialiasing());  // read once, at construction
  BasicSprite::antialiasingSetting = nullptr;
  EXPECT_FALSE(BasicSprite().get_antialiasing());

  sprite.loadGraphic(camera_test::solid(40, 30, 0xFFFFFFFF));
  EXPECT_EQ(sprite.halfWidth, 20);
  EXPECT_EQ(sprite.halfHeight, 15);
  EXPECT_EQ(sprite.halfFrameWidth, 20);
  EXPECT_EQ(sprite.halfFrameHeight, 15);

  sprite.setHitbox(10, 6);
  EXPECT_EQ(sprite.get_width(), 10);
  EXPECT_EQ(sprite.get_height(), 6);
  EXPECT_EQ(sprite.offset->get_x(), 15);
  EXPECT_EQ(sprite.offset->get_y(), 12);
  EXPECT_EQ(sprite.halfWidth, 5);
  EXPECT_EQ(sprite.halfHeight, 3);
  EXPECT_EQ(sprite.halfFrameWidth, 20);

  sprite.setCenterPosition(100, 50);
  EXPECT_EQ(sprite.get_x(), 95);
  EXPECT_EQ(sprite.get_y(), 47);
  sprite.draw();
  std::vector<double> m = camera_test::drawnMatrices(GxG::camera);
  ASSERT_EQ(m.size(), 6u);
  EXPECT_EQ(m[4], 80);  // the frame's centre is (100, 50)
  EXPECT_EQ(m[5], 35);

  // Another graphic resets the hit box and the half sizes but keeps the offset.
  sprite.loadGraphic(camera_test::solid(8, 4, 0xFFFFFFFF));
  EXPECT_EQ(sprite.halfWidth, 4);
  EXPECT_EQ(sprite.halfHeight, 2);
  EXPECT_EQ(sprite.offset->get_x(), 15);
}

}  // namespace
