// What a sprite stores: graphics and their use counts, frames, sizes, colour
// transform, clip rectangle and hit box.
#include <gtest/gtest.h>

#include "gx/GxSprite.h"
#include "gx/camera_support.h"
#include "gx/graphics/GxGraphic.h"
#include "gx/graphics/frames/GxFrame.h"
#include "gx/graphics/frames/GxFramesCollection.h"
#include "gx/graphics/frames/GxTileFrames.h"

using gx::GxSprite;
using gx::graphics::GxGraphic;
using gx::math::GxRect;

namespace {

class SpriteTest : public camera_test::EngineTest {};

TEST_F(SpriteTest, NewSpriteShowsTheDefaultImageAfterItsFirstDraw) {
  GxSprite sprite;
  EXPECT_EQ(sprite.frameWidth, 0);
  EXPECT_EQ(sprite.frameHeight, 0);
  EXPECT_EQ(sprite.origin->get_x(), 0);
  EXPECT_EQ(sprite.scale->get_x(), 1);
  EXPECT_EQ(sprite.scale->get_y(), 1);
  EXPECT_EQ(sprite.get_alpha(), 1);
  EXPECT_EQ(sprite.get_color(), 0xFFFFFFu);
  EXPECT_FALSE(sprite.useColorTransform);
  EXPECT_FALSE(sprite.get_antialiasing());
  EXPECT_FALSE(sprite.get_useFramePixels());  // tile mode
  EXPECT_EQ(sprite.get_graphic(), nullptr);

  sprite.draw();  // no cameras: only the default image is loaded
  GxGraphic* graphic = cache.get(GxSprite::DEFAULT_IMAGE);
  ASSERT_NE(graphic, nullptr);
  EXPECT_EQ(sprite.get_graphic(), graphic);
  EXPECT_EQ(graphic->get_useCount(), 1);
  EXPECT_EQ(sprite.frameWidth, 16);
}

TEST_F(SpriteTest, LoadsWholeImagesAndStrips) {
  GxSprite sprite;
  sprite.loadGraphic(camera_test::solid(100, 40, 0xFF0000FF));
  EXPECT_EQ(sprite.frameWidth, 100);
  EXPECT_EQ(sprite.frameHeight, 40);
  EXPECT_EQ(sprite.get_width(), 100);
  EXPECT_EQ(sprite.get_height(), 40);
  EXPECT_EQ(sprite.origin->get_x(), 50);
  EXPECT_EQ(sprite.origin->get_y(), 20);
  EXPECT_EQ(sprite._flashRect2, scene::geom::Rectangle(0, 0, 100, 40));
  EXPECT_EQ(sprite.numFrames, 1);

  auto strip = camera_test::solid(64, 16, 0xFF00FF00);
  sprite.loadGraphic(strip, true);
  EXPECT_EQ(sprite.numFrames, 4);
  EXPECT_EQ(sprite.frameWidth, 16);
  EXPECT_EQ(sprite.frameHeight, 16);
  sprite.animation->set_frameIndex(2);
  EXPECT_EQ(sprite.get_frame(), sprite.get_frames()->frames[2]);

  sprite.loadGraphic(strip, true, 200);
  auto* tiles = dynamic_cast<gx::graphics::frames::GxTileFrames*>(sprite.get_frames());
  ASSERT_NE(tiles, nullptr);
  EXPECT_EQ(tiles->tileSize->get_x(), 200);  // a size given by the caller is not limited

  // An asset id that names no image leaves the sprite as it was.
  gx::graphics::frames::GxFramesCollection* before = sprite.get_frames();
  sprite.loadGraphic("assets/images/no_such_image.png");
  EXPECT_EQ(sprite.get_frames(), before);
}

// A turn that keeps a sprite's frame (a bullet drawn by the frame of its angle) may leave the frame
// unset: only when setting it again would change nothing.
TEST_F(SpriteTest, ShowsFrameIndexOnlyWhereSettingItAgainChangesNothing) {
  GxSprite sprite;
  sprite.loadGraphic(camera_test::solid(64, 16, 0xFF00FF00), true);
  sprite.animation->set_frameIndex(2);
  EXPECT_TRUE(sprite.showsFrameIndex(2));
  for (int other : {-1, 0, 3, 4, 6}) EXPECT_FALSE(sprite.showsFrameIndex(other)) << other;

  sprite.animation->callback = [](const std::optional<std::string>&, int, int) {};
  EXPECT_FALSE(sprite.showsFrameIndex(2));  // the callback hears of every set
  sprite.animation->callback = nullptr;

  GxRect clip(0, 0, 8, 8);
  sprite.set_clipRect(&clip);
  EXPECT_FALSE(sprite.showsFrameIndex(2));  // a clipped frame is clipped again
  sprite.set_clipRect(nullptr);
  EXPECT_TRUE(sprite.showsFrameIndex(2));

  EXPECT_TRUE(sprite.set_useFramePixels(true));
  EXPECT_FALSE(sprite.showsFrameIndex(2));  // its own pixels are painted again
}

TEST_F(SpriteTest, SpritesShareAGraphicAndTheLastOneReleasesIt) {
  auto first = std::make_unique<GxSprite>(0, 0, GxSprite::DEFAULT_IMAGE);
  auto second = std::make_unique<GxSprite>(0, 0, GxSprite::DEFAULT_IMAGE);
  GxGraphic* graphic = first->get_graphic();
  EXPECT_EQ(second->get_graphic(), graphic);
  EXPECT_EQ(graphic->get_useCount(), 2);
  first->destroy();
  EXPECT_EQ(graphic->get_useCount(), 1);
  second->destroy();
  EXPECT_TRUE(graphic->isDestroyed());
  EXPECT_EQ(cache.get(GxSprite::DEFAULT_IMAGE), nullptr);

  // Moving to another graphic moves the use.
  GxSprite sprite(0, 0, camera_test::solid(2, 2, 0xFFFFFFFF));
  GxGraphic* old = sprite.get_graphic();
  old->set_destroyOnNoUse(false);
  sprite.makeGraphic(3, 3, 0xFF00FF00);
  EXPECT_EQ(old->get_useCount(), 0);
  EXPECT_EQ(sprite.get_graphic()->get_useCount(), 1);
  // Installing the same collection again changes no count but drops the animations.
  sprite.animation->add("blink", {0});
  sprite.set_frames(sprite.get_frames());
  EXPECT_EQ(sprite.get_graphic()->get_useCount(), 1);
  EXPECT_EQ(sprite.animation->getByName("blink"), nullptr);
}

TEST_F(SpriteTest, AGraphicDestroyedUnderASpriteStaysAllocatedUntilTheSpriteLetsGo) {
  // A whole-cache reset (a game reset) destroys graphics that live sprites show.
  auto sprite = std::make_unique<GxSprite>(0, 0, camera_test::solid(2, 2, 0xFFFFFFFF));
  GxGraphic* graphic = sprite->get_graphic();
  cache.reset();
  ASSERT_TRUE(graphic->isDestroyed());
  // The safe point after a switch keeps it: the sprite still counts itself a user.
  cache.releaseDestroyed();
  EXPECT_EQ(graphic->get_useCount(), 1);
  sprite->draw();  // nothing to show, nothing read from freed memory
  sprite->destroy();
  EXPECT_EQ(cache.releaseDestroyed(), 1);
}

struct AlphaCase {
  double set, stored;
};

class SpriteAlphaTest : public SpriteTest, public ::testing::WithParamInterface<AlphaCase> {};

TEST_P(SpriteAlphaTest, AlphaIsKeptWithinZeroAndOne) {
  GxSprite sprite;
  sprite.set_alpha(GetParam().set);
  EXPECT_EQ(sprite.get_alpha(), GetParam().stored);
  EXPECT_EQ(sprite.colorTransform.alphaMultiplier, GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Values, SpriteAlphaTest,
                         ::testing::Values(AlphaCase{1.5, 1}, AlphaCase{-0.2, 0}, AlphaCase{0.25, 0.25}));

TEST_F(SpriteTest, ColourAndAlphaBecomeMultipliers) {
  GxSprite sprite;
  sprite.dirty = false;
  sprite.set_alpha(1);
  EXPECT_FALSE(sprite.dirty);  // the same value changes nothing
  sprite.set_color(0xFF0000);
  EXPECT_TRUE(sprite.useColorTransform);
  EXPECT_EQ(sprite.colorTransform, scene::geom::ColorTransform(1, 0, 0, 1));
  EXPECT_TRUE(sprite.dirty);
  sprite.set_color(0xFFFFFF);
  EXPECT_FALSE(sprite.useColorTransform);
  EXPECT_EQ(sprite.colorTransform, scene::geom::ColorTransform());
  sprite.set_color(0xFFFFFFFF);  // all 32 bits count
  EXPECT_TRUE(sprite.useColorTransform);
  sprite.set_color(0x80402010);
  sprite.set_alpha(0.5);
  EXPECT_EQ(sprite.colorTransform, scene::geom::ColorTransform(0x40 / 255.0, 0x20 / 255.0, 0x10 / 255.0, 0.5));
}

// Effects may still tint a sprite they hold after it was destroyed; the tint
// lives in the sprite (the leak checker sees nothing left over at exit).
TEST_F(SpriteTest, ATintAfterDestroyStaysInTheSprite) {
  GxSprite sprite;
  sprite.destroy();
  sprite.set_color(0xFF0000);
  EXPECT_EQ(sprite.colorTransform, scene::geom::ColorTransform(1, 0, 0, 1));
}

TEST_F(SpriteTest, ClipRectIsACopyOfTheCallersRectangle) {
  GxSprite sprite(0, 0, camera_test::solid(20, 20, 0xFFFFFFFF));
  GxRect mine(0.5, 1.49, 10.5, -0.5);
  GxRect* kept = sprite.set_clipRect(&mine);
  ASSERT_NE(kept, nullptr);
  EXPECT_NE(kept, &mine);
  EXPECT_EQ(mine.x, 0.5);  // the caller's rectangle is left alone
  EXPECT_EQ(mine.height, -0.5);
  EXPECT_EQ(kept->x, 1);
  EXPECT_EQ(kept->y, 1);
  EXPECT_EQ(kept->width, 11);
  EXPECT_EQ(kept->height, 0);
  EXPECT_EQ(sprite._frame->type, gx::graphics::frames::GxFrame::FRAME_EMPTY);

  // Changing the caller's rectangle afterwards does not move the clip.
  mine.height = 5;
  EXPECT_EQ(sprite.get_clipRect()->height, 0);
  GxRect other(2, 2, 4, 4);
  sprite.set_clipRect(&other);
  EXPECT_EQ(sprite._frame->type, gx::graphics::frames::GxFrame::FRAME_PLAIN);
  EXPECT_EQ(sprite._frame->get_frame()->width, 4);

  // A sprite made from this one gets its own copy too.
  GxSprite copy;
  copy.loadGraphicFromSprite(&sprite);
  ASSERT_NE(copy.get_clipRect(), nullptr);
  EXPECT_NE(copy.get_clipRect(), sprite.get_clipRect());
  EXPECT_EQ(copy.get_clipRect()->width, 4);
  EXPECT_EQ(copy.get_graphic()->get_useCount(), 2);

  sprite.set_clipRect(nullptr);
  EXPECT_EQ(sprite.get_clipRect(), nullptr);
  EXPECT_EQ(sprite._frame->get_frame()->width, 20);
}

TEST_F(SpriteTest, HitBoxAndOffsets) {
  GxSprite sprite(0, 0, camera_test::solid(10, 20, 0xFFFFFFFF));
  sprite.scale->set(2, -1);
  sprite.updateHitbox();
  EXPECT_EQ(sprite.get_width(), 20);
  EXPECT_EQ(sprite.get_height(), 20);
  EXPECT_EQ(sprite.offset->get_x(), -5);
  EXPECT_EQ(sprite.offset->get_y(), 0);
  EXPECT_EQ(sprite.origin->get_x(), 5);
  EXPECT_EQ(sprite.origin->get_y(), 10);

  GxSprite box(100, 100, camera_test::solid(32, 32, 0xFFFFFFFF));
  box.set_width(16);
  box.set_height(16);
  box.centerOffsets(true);
  EXPECT_EQ(box.offset->get_x(), 8);
  EXPECT_EQ(box.offset->get_y(), 8);
  EXPECT_EQ(box.get_x(), 108);
  EXPECT_EQ(box.get_y(), 108);
}

TEST_F(SpriteTest, PixelsBecomeTheSpritesGraphic) {
  GxSprite sprite;
  auto bitmap = camera_test::solid(5, 6, 0xFFFFFFFF);
  sprite.set_pixels(bitmap);
  EXPECT_EQ(sprite.get_pixels(), bitmap);
  EXPECT_EQ(sprite.get_graphic()->key, std::optional<std::string>("pixels"));
  EXPECT_EQ(sprite.frameWidth, 5);
  GxSprite again;
  again.set_pixels(bitmap);  // found by its bitmap
  EXPECT_EQ(again.get_graphic(), sprite.get_graphic());
  EXPECT_EQ(sprite.get_graphic()->get_useCount(), 2);
}

TEST_F(SpriteTest, FramePixelsInTileModeAreAGraphicOfTheirOwn) {
  GxSprite sprite(0, 0, camera_test::solid(4, 4, 0xFFFFFFFF));
  sprite.set_color(0x00FF00);
  EXPECT_TRUE(sprite.set_useFramePixels(true));
  ASSERT_NE(sprite._frameGraphic, nullptr);
  EXPECT_EQ(sprite._frame->parent, sprite._frameGraphic);
  EXPECT_FALSE(cache.findKeyForBitmap(sprite.framePixels).has_value());  // not cached
  EXPECT_EQ(sprite.framePixels->getPixel32(1, 1), 0xFF00FF00u);          // the tint is baked in
  gx::graphics::GxGraphic* own = sprite._frameGraphic;
  sprite.animation->set_frameIndex(0);  // a frame change drops it
  EXPECT_EQ(sprite._frameGraphic, nullptr);
  EXPECT_TRUE(own->isDestroyed());
  EXPECT_EQ(sprite._frame->parent, sprite.get_graphic());
}

class BlitSpriteTest : public camera_test::EngineTest {
 protected:
  BlitSpriteTest() { tileMode = false; }
};

TEST_F(BlitSpriteTest, FramePixelsAreAlwaysUsedAndCarryFlipsAndTint) {
  GxSprite sprite;
  EXPECT_TRUE(sprite.get_useFramePixels());
  EXPECT_TRUE(sprite.set_useFramePixels(false));
  EXPECT_TRUE(sprite.get_useFramePixels());

  auto bitmap = std::make_shared<scene::display::BitmapData>(2, 1, true, 0);
  bitmap->setPixel32(0, 0, 0xFFFF0000);
  bitmap->setPixel32(1, 0, 0xFF0000FF);
  sprite.loadGraphic(bitmap);
  ASSERT_NE(sprite.framePixels, nullptr);
  EXPECT_EQ(sprite.framePixels->getPixel32(0, 0), 0xFFFF0000u);
  sprite.flipX = true;
  sprite.set_color(0x00FF00);  // green only: red and blue drop out
  sprite.set_color(0xFFFFFF);
  sprite.set_alpha(0.5);
  sprite.updateFramePixels();
  EXPECT_EQ(sprite.framePixels->getPixel32(0, 0) & 0xFFFFFF, 0x0000FFu);
  EXPECT_NEAR(int(sprite.framePixels->getPixel32(0, 0) >> 24), 128, 1);
  EXPECT_FALSE(sprite.dirty);
}

}  // namespace
