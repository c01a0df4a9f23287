/*
 * Covers the helpers that work on display objects: colour transform checks, releasing bitmaps,
 * detaching children and the shared drawing sprite. Most cases sit on a boundary, such as a NaN
 * argument, a null pointer or a grandchild in place of a child. Bitmaps are held by shared
 * pointers here, so their disposed state can still be read after the helper has returned null.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "gx/util/GxColorTransformUtil.h"
#include "gx/util/GxDestroyUtil.h"
#include "gx/util/GxSpriteUtil.h"
#include "scene/display/BitmapData.h"
#include "scene/display/Sprite.h"

using gx::util::GxColorTransformUtil;
using gx::util::GxDestroyUtil;
using scene::geom::ColorTransform;

namespace {

TEST(UtilColorTransform, TestsLookAtTheirOwnFields) {
  struct Case {
    ColorTransform t;
    bool rgbMultipliers, rgbOffsets, rgbaOffsets;
  };
  // Alpha belongs to neither RGB test, so a multiplier of 0.5 there changes nothing and an alpha
  // offset of 10 shows up in the RGBA test alone. NaN differs from both 1 and 0, so the last row
  // counts as changed everywhere.
  const Case cases[] = {
      {ColorTransform(), false, false, false},
      {ColorTransform(1, 1, 1, 0.5), false, false, false},
      {ColorTransform(1, 0.5, 1, 1), true, false, false},
      {ColorTransform(1, 1, 1, 1, 0, 0, 0, 10), false, false, true},
      {ColorTransform(1, 1, 1, 1, 0, 0, 3, 0), false, true, true},
      {ColorTransform(NAN, 1, 1, 1, NAN, 0, 0, 0), true, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GxColorTransformUtil::hasRGBMultipliers(&c.t), c.rgbMultipliers);
    EXPECT_EQ(GxColorTransformUtil::hasRGBOffsets(&c.t), c.rgbOffsets);
    EXPECT_EQ(GxColorTransformUtil::hasRGBAOffsets(&c.t), c.rgbaOffsets);
  }
  // Four different offsets, so that one overwritten or swapped while the multipliers are set would
  // show.
  ColorTransform t(1, 1, 1, 1, 5, 6, 7, 8);
  EXPECT_EQ(GxColorTransformUtil::setMultipliers(&t, 0.1, 0.2, 0.3, 0.4), &t);
  EXPECT_EQ(t, ColorTransform(0.1, 0.2, 0.3, 0.4, 5, 6, 7, 8));
}

TEST(UtilDestroyUtil, BitmapsAreKeptOnlyAtTheWantedSize) {
  auto bitmap = std::make_shared<scene::display::BitmapData>(16, 16);
  EXPECT_EQ(GxDestroyUtil::disposeIfNotEqual(bitmap, 16, 16), bitmap);
  EXPECT_FALSE(bitmap->isDisposed());
  // NaN equals no number, so the height never matches and the bitmap is disposed even though its
  // width is right.
  EXPECT_EQ(GxDestroyUtil::disposeIfNotEqual(bitmap, 16, NAN), nullptr);
  EXPECT_TRUE(bitmap->isDisposed());

  auto other = std::make_shared<scene::display::BitmapData>(16, 16);
  EXPECT_EQ(GxDestroyUtil::disposeIfNotEqual(other, 16, 17), nullptr);
  EXPECT_TRUE(other->isDisposed());
  EXPECT_EQ(GxDestroyUtil::disposeIfNotEqual(nullptr, 1, 1), nullptr);

  auto third = std::make_shared<scene::display::BitmapData>(2, 2);
  EXPECT_EQ(GxDestroyUtil::dispose(third), nullptr);
  EXPECT_TRUE(third->isDisposed());
  EXPECT_EQ(GxDestroyUtil::dispose(nullptr), nullptr);
}

TEST(UtilDestroyUtil, RemoveChildTakesOutOnlyWhatTheParentHolds) {
  auto parent = std::make_shared<scene::display::Sprite>();
  auto child = std::make_shared<scene::display::Sprite>();
  auto grandchild = std::make_shared<scene::display::Sprite>();
  auto stranger = std::make_shared<scene::display::Sprite>();
  parent->addChild(child);
  child->addChild(grandchild);

  EXPECT_EQ(GxDestroyUtil::removeChild(parent.get(), stranger.get()), nullptr);
  EXPECT_EQ(GxDestroyUtil::removeChild(parent.get(), grandchild.get()), nullptr);  // below, not a child
  EXPECT_EQ(grandchild->get_parent(), child.get());
  // A sprite is not its own child, so passing the parent twice has to be refused as well.
  EXPECT_EQ(GxDestroyUtil::removeChild(parent.get(), parent.get()), nullptr);
  EXPECT_EQ(GxDestroyUtil::removeChild(nullptr, child.get()), nullptr);
  // None of the refused calls may have detached the real child on the way.
  EXPECT_EQ(parent->get_numChildren(), 1);

  GxDestroyUtil::removeChild(parent.get(), child.get());
  EXPECT_EQ(parent->get_numChildren(), 0);
}

TEST(UtilSpriteUtil, OneSharedDrawingSurface) {
  EXPECT_EQ(gx::util::GxSpriteUtil::flashGfxSprite(), gx::util::GxSpriteUtil::flashGfxSprite());
  // Compares addresses: the graphics handed out must be those of the shared sprite, not a copy or
  // a second surface.
  EXPECT_EQ(&gx::util::GxSpriteUtil::flashGfx(), &gx::util::GxSpriteUtil::flashGfxSprite()->graphics());
}

}  // namespace
