// The graphics cache and the graphic factories: keys, sharing, use counting and removal.
#include <gtest/gtest.h>

#include "gx/graphics/BitmapFrontEnd.h"
#include "gx/graphics/GxGraphic.h"
#include "gx/graphics/frames/GxFrame.h"
#include "gx/graphics/frames/GxImageFrame.h"
#include "gx/graphics/frames/GxTileFrames.h"
#include "gx/graphics/graphics_support.h"
#include "gx/graphics/tile/GxGraphicsShader.h"
#include "scene/utils/Assets.h"

using graphics_test::gradient;
using gx::graphics::BitmapFrontEnd;
using gx::graphics::GxGraphic;
using gx::graphics::frames::GxFrame;
using gx::graphics::frames::GxImageFrame;
using gx::graphics::frames::GxTileFrames;
using gx::math::GxPoint;
using gx::math::GxRect;
using scene::display::BitmapData;

namespace {

const std::string kLogo = "gx/images/logo/default.png";

class GraphicsCache : public graphics_test::GraphicsTest {};

TEST_F(GraphicsCache, RectangleGraphicsAreSharedByKeyAndUniqueOnesNumbered) {
  GxGraphic* white = GxGraphic::fromRectangle(16, 16, 0xFFFFFFFF);
  ASSERT_NE(white, nullptr);
  // The key is width, height and the colour read as a signed 32-bit number: 0xFFFFFFFF is -1 and,
  // below, 0xFF000000 is -16777216. Size and colour together decide sharing, so the same call
  // returns the same pointer.
  EXPECT_EQ(*white->key, "16x16:-1");
  EXPECT_EQ(GxGraphic::fromRectangle(16, 16, 0xFFFFFFFF), white);
  EXPECT_EQ(*GxGraphic::fromRectangle(2, 3, 0xFF000000)->key, "2x3:-16777216");
  EXPECT_EQ(white->get_bitmap()->getPixel32(15, 15), 0xFFFFFFFFu);
  EXPECT_EQ(white->width, 16);

  GxGraphic* copy = GxGraphic::fromRectangle(16, 16, 0xFFFFFFFF, true);
  EXPECT_NE(copy, white);
  // The plain key is taken, so the number 1 is put right behind it: -1 followed by 1, not minus
  // eleven. The suffix is 1 only if the shared counter stands at 0 when the test starts.
  EXPECT_EQ(*copy->key, "16x16:-11");
  EXPECT_EQ(cache.get("16x16:-11"), copy);
  // A unique request for a free key keeps the key as it is.
  EXPECT_EQ(*GxGraphic::fromRectangle(4, 4, 0xFF00FF00, true)->key, "4x4:-16711936");
}

TEST_F(GraphicsCache, AssetsLoadOncePerKeyAndMissingOnesGiveNothing) {
  GxGraphic* logo = GxGraphic::fromAssetKey(kLogo);
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(*logo->key, kLogo);
  EXPECT_EQ(*logo->assetsKey, kLogo);
  EXPECT_GT(logo->width, 0);
  EXPECT_TRUE(logo->get_canBeDumped());
  EXPECT_EQ(GxGraphic::fromAssetKey(kLogo), logo);
  EXPECT_EQ(cache.add(kLogo), logo);
  // The display kit is not asked to keep the image: the graphic is its one holder.
  EXPECT_FALSE(scene::utils::Assets::cache().hasBitmapData(kLogo));
  // Removing a graphic also drops whatever the kit keeps under its key.
  scene::utils::Assets::getBitmapData(kLogo, true);
  cache.remove(logo);
  EXPECT_FALSE(scene::utils::Assets::cache().hasBitmapData(kLogo));
  EXPECT_FALSE(cache.checkCache(kLogo));
  logo = GxGraphic::fromAssetKey(kLogo);

  GxGraphic* unique = GxGraphic::fromAssetKey(kLogo, true);
  EXPECT_NE(unique, logo);
  EXPECT_EQ(*unique->key, kLogo + "1");
  EXPECT_NE(unique->get_bitmap(), logo->get_bitmap());

  // The last argument turns caching off. Such a graphic gets neither a key nor an assets key,
  // although it was loaded by key, so the cache cannot find it.
  GxGraphic* loose = GxGraphic::fromAssetKey(kLogo, false, std::nullopt, false);
  ASSERT_NE(loose, nullptr);
  EXPECT_FALSE(loose->key.has_value());
  EXPECT_FALSE(loose->assetsKey.has_value());

  // Counted ahead of the three failing requests: a missing image gives null and must leave no
  // entry behind for a later look-up to find.
  size_t before = cache.entries().size();
  EXPECT_EQ(GxGraphic::fromAssetKey("assets/images/no_such_image.png"), nullptr);
  EXPECT_EQ(cache.add(std::string("assets/images/no_such_image.png")), nullptr);
  EXPECT_EQ(GxGraphic::fromAssetKey("assets/images/no_such_image.png", false, std::nullopt, false), nullptr);
  EXPECT_EQ(cache.entries().size(), before);
}

TEST_F(GraphicsCache, MissingAssetFallsBackToTheDefaultImage) {
  GxGraphic* g = cache.addOrDefault("assets/images/no_such_image.png");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(*g->key, BitmapFrontEnd::DEFAULT_IMAGE);
  EXPECT_FALSE(cache.checkCache("assets/images/no_such_image.png"));
  // kLogo names the same image as DEFAULT_IMAGE, so this request is answered by the graphic that
  // the fallback has put in the cache.
  EXPECT_EQ(cache.addOrDefault(kLogo), g);
}

TEST_F(GraphicsCache, KeysAreTheCallersOrTheSystemsAndNumberedFromOneSharedCounter) {
  // Order of choice: the caller's key, then the system's, then the fixed word pixels. A number is
  // added only when a unique key is asked for and the chosen one is taken.
  EXPECT_EQ(cache.generateKey(std::nullopt, std::nullopt), "pixels");
  EXPECT_EQ(cache.generateKey("sys", "user"), "user");
  EXPECT_EQ(cache.generateKey("sys", std::nullopt), "sys");
  GxGraphic::createGraphic(gradient(1, 1), std::string("pixels"));
  cache._lastUniqueKeyIndex = 5;
  GxGraphic::createGraphic(gradient(1, 1), std::string("pixels1"));
  // The base key is taken, so numbering goes on from the counter: 5 becomes 6. The search starts
  // above the counter, so pixels1, taken or not, plays no part.
  EXPECT_EQ(cache.getUniqueKey(), "pixels6");
  EXPECT_EQ(cache._lastUniqueKeyIndex, 6);
  // The counter only grows, whatever the base.
  GxGraphic::createGraphic(gradient(1, 1), std::string("bg_graphic_"));
  // The counter is shared between bases: 6 was spent on pixels, so this base gets 7 though it has
  // no numbered key yet. A free key, as in the next check, is returned unnumbered.
  EXPECT_EQ(cache.getUniqueKey("bg_graphic_"), "bg_graphic_7");
  EXPECT_EQ(cache.getUniqueKey("free"), "free");
  EXPECT_EQ(cache.generateKey("sys", std::nullopt, true), "sys");
}

TEST_F(GraphicsCache, CreateGraphicCopiesForUniqueAndCachesOnlyWhenAsked) {
  auto bitmap = gradient(2, 2);
  // Unique and not cached: the pixels are copied, but the graphic is neither marked unique nor
  // given the key, which therefore is still free for the second graphic.
  GxGraphic* loose = GxGraphic::createGraphic(bitmap, std::string("k"), true, false);
  EXPECT_NE(loose->get_bitmap(), bitmap);
  EXPECT_FALSE(loose->unique);
  EXPECT_FALSE(loose->key.has_value());
  EXPECT_FALSE(cache.checkCache("k"));
  GxGraphic* cached = GxGraphic::createGraphic(bitmap, std::string("k"));
  EXPECT_EQ(cached->get_bitmap(), bitmap);
  EXPECT_EQ(cache.get("k"), cached);
}

TEST_F(GraphicsCache, BitmapsAreFoundByIdentityAndCarryTheirAsset) {
  GxGraphic* logo = GxGraphic::fromAssetKey(kLogo);
  EXPECT_EQ(cache.findKeyForBitmap(logo->get_bitmap()), kLogo);
  // The search compares pointers, not pixels: a clone with equal contents is unknown to the cache.
  // With the stored bitmap itself, fromBitmapData below can return the very graphic that holds it.
  EXPECT_EQ(cache.findKeyForBitmap(logo->get_bitmap()->clone()), std::nullopt);
  EXPECT_EQ(GxGraphic::fromBitmapData(logo->get_bitmap()), logo);
  GxGraphic* copy = GxGraphic::fromBitmapData(logo->get_bitmap(), true);
  EXPECT_EQ(*copy->key, kLogo + "1");
  EXPECT_EQ(*copy->assetsKey, kLogo);
  auto fresh = gradient(3, 3);
  GxGraphic* g = cache.add(fresh);
  EXPECT_EQ(*g->key, "pixels");
  EXPECT_FALSE(g->assetsKey.has_value());
}

TEST_F(GraphicsCache, GraphicOfAGraphicIsItselfUnlessUnique) {
  GxGraphic* logo = GxGraphic::fromAssetKey(kLogo);
  EXPECT_EQ(GxGraphic::fromGraphic(logo), logo);
  EXPECT_EQ(GxGraphic::fromGraphic(logo, false, std::string("other")), logo);
  GxGraphic* copy = GxGraphic::fromGraphic(logo, true, std::string("mine"));
  EXPECT_EQ(*copy->key, "mine");
  EXPECT_TRUE(copy->unique);
  EXPECT_EQ(*copy->assetsKey, kLogo);
  EXPECT_NE(copy->get_bitmap(), logo->get_bitmap());
  EXPECT_EQ(cache.get("mine"), copy);
}

TEST_F(GraphicsCache, FramesBecomeGraphicsUnderTheirRectangleKey) {
  GxGraphic* sheet = GxGraphic::createGraphic(gradient(16, 48), std::string("p"));
  GxTileFrames* tiles = GxTileFrames::fromGraphic(sheet, GxPoint::get(16, 16));
  // A 16 x 48 sheet in 16 x 16 tiles gives three rows of one, so index 2 is the tile at y 32, the
  // rectangle in the key below.
  GxFrame* third = tiles->frames[2];
  GxGraphic* g = GxGraphic::fromFrame(third);
  EXPECT_EQ(*g->key, "p:(x: 0 | y: 32 | w: 16 | h: 16)");
  EXPECT_EQ(g->width, 16);
  // The gradient stores x in the red byte and y in the green one. Pixel (3, 1) of the cut is (3,
  // 32 + 1) of the sheet, and 33 is 0x21.
  EXPECT_EQ(g->get_bitmap()->getPixel32(3, 1), 0xFF032100u);
  ASSERT_NE(g->get_imageFrame(), nullptr);
  // Even without caching a graphic already cached under the key is the answer.
  EXPECT_EQ(GxGraphic::fromFrame(third, false, std::nullopt, false), g);
  third->name = "named";
  EXPECT_EQ(*GxGraphic::fromFrame(third)->key, "p:named");
  EXPECT_EQ(GxGraphic::fromFrames(tiles), sheet);
}

// One step of the use count and its outcome. The text doubles as the graphic's key in the cache,
// so it has to differ from case to case.
struct UseCase {
  const char* what;
  bool persist;
  bool destroyOnNoUse;
  int from, to;
  bool destroyed;
};

TEST_F(GraphicsCache, LastUserLettingGoDestroysUnlessExempt) {
  const UseCase cases[] = {
      {"plain", false, true, 1, 0, true},
      {"below zero", false, true, 0, -1, true},
      {"still used", false, true, 2, 1, false},
      {"persistent", true, true, 1, 0, false},
      {"kept on no use", false, false, 1, 0, false},
  };
  for (const UseCase& c : cases) {
    SCOPED_TRACE(c.what);
    GxGraphic* g = GxGraphic::createGraphic(gradient(2, 2), std::string(c.what));
    g->persist = c.persist;
    g->set_destroyOnNoUse(c.destroyOnNoUse);
    g->set_useCount(c.from);
    EXPECT_EQ(g->set_useCount(c.to), c.to);
    // A destroyed graphic drops its bitmap, shader and cache entry, yet the object can still be
    // asked for its count; releaseDestroyed is therefore called only at the end.
    EXPECT_EQ(g->get_useCount(), c.to);
    EXPECT_EQ(g->isDestroyed(), c.destroyed);
    EXPECT_EQ(cache.checkCache(c.what), !c.destroyed);
    if (c.destroyed) {
      EXPECT_EQ(g->get_bitmap(), nullptr);
      EXPECT_EQ(g->shader, nullptr);
    }
  }
  // A graphic made without caching goes the same way.
  GxGraphic* loose = GxGraphic::createGraphic(gradient(2, 2), std::nullopt, false, false);
  loose->set_useCount(1);
  loose->set_useCount(0);
  EXPECT_TRUE(loose->isDestroyed());
  EXPECT_GE(cache.releaseDestroyed(), 3);
}

TEST_F(GraphicsCache, ClearCacheKeepsUsedAndPersistentGraphicsAndResetKeepsNothing) {
  GxGraphic* used = GxGraphic::createGraphic(gradient(1, 1), std::string("used"));
  used->set_useCount(1);
  GxGraphic* persistent = GxGraphic::createGraphic(gradient(1, 1), std::string("persistent"));
  persistent->persist = true;
  GxGraphic* idle = GxGraphic::createGraphic(gradient(1, 1), std::string("idle"));
  GxGraphic* negative = GxGraphic::createGraphic(gradient(1, 1), std::string("negative"));
  // This has to come before the count is set: with the flag still on, a count of -1 would destroy
  // the graphic at once.
  negative->set_destroyOnNoUse(false);
  negative->set_useCount(-1);

  cache.removeIfNoUse(negative);  // only exactly 0 counts there
  EXPECT_TRUE(cache.checkCache("negative"));
  // Clearing drops what is not persistent and has a count of 0 or less, so the graphic at -1,
  // which removeIfNoUse left alone, goes here.
  cache.clearCache();
  EXPECT_TRUE(cache.checkCache("used"));
  EXPECT_TRUE(cache.checkCache("persistent"));
  EXPECT_FALSE(cache.checkCache("idle"));
  EXPECT_FALSE(cache.checkCache("negative"));
  EXPECT_TRUE(idle->isDestroyed());

  cache._lastUniqueKeyIndex = 9;
  cache.reset();
  EXPECT_TRUE(cache.entries().empty());
  EXPECT_TRUE(persistent->isDestroyed());
  EXPECT_TRUE(used->isDestroyed());
  // Emptying the cache does not restart the numbering, so a key numbered afterwards does not
  // repeat one given out before.
  EXPECT_EQ(cache._lastUniqueKeyIndex, 9);
}

TEST_F(GraphicsCache, DestroyReleasesCollectionsOnce) {
  GxGraphic* g = GxGraphic::createGraphic(gradient(32, 16), std::string("sheet"));
  GxImageFrame* image = g->get_imageFrame();
  GxTileFrames* tiles = GxTileFrames::fromGraphic(g, GxPoint::get(16, 16));
  GxRect* tileRect = tiles->frames[1]->get_frame();
  EXPECT_EQ(g->get_frameCollectionTypes()->size(), 2u);
  int rectsReady = GxRect::get_pool().length();
  int pointsReady = GxPoint::get_pool().length();
  g->destroy();
  EXPECT_TRUE(image->frames.empty());
  EXPECT_TRUE(tiles->frames.empty());
  EXPECT_EQ(tiles->region, nullptr);
  EXPECT_TRUE(tileRect->_inPool);
  // Three frames (rectangle and uv each), the tile region; borders, tile points (a frame's size and
  // offset live inside it).
  EXPECT_EQ(GxRect::get_pool().length(), rectsReady + 7);
  // Two collections with a border each, then the tile size and the tile spacing of the cut.
  EXPECT_EQ(GxPoint::get_pool().length(), pointsReady + 2 + 2);
  EXPECT_EQ(g->get_frameCollections(), nullptr);
  // A second call must hand back nothing: a rectangle twice in the pool would be given to two
  // owners, each overwriting the other's values.
  g->destroy();
  EXPECT_EQ(GxRect::get_pool().length(), rectsReady + 7);
  EXPECT_FALSE(g->key.has_value());
}

TEST_F(GraphicsCache, ReloadingReplacesPixelsInPlace) {
  GxGraphic* logo = GxGraphic::fromAssetKey(kLogo);
  auto old = logo->get_bitmap();
  logo->onContext();  // not dumped: nothing
  EXPECT_EQ(logo->get_bitmap(), old);
  logo->isDumped = true;
  cache.onContext();
  EXPECT_NE(logo->get_bitmap(), old);
  EXPECT_FALSE(logo->isDumped);
  // The graphic stays the same object under the same key and only its bitmap is replaced, so
  // pointers to the graphic hold while pointers to the old bitmap go out of date.
  EXPECT_EQ(cache.get(kLogo), logo);

  GxGraphic* plain = GxGraphic::createGraphic(gradient(2, 2), std::string("plain"));
  auto plainBitmap = plain->get_bitmap();
  cache.onAssetsReload();
  EXPECT_EQ(plain->get_bitmap(), plainBitmap);
  // A reload that finds nothing keeps the pixels and still clears the flag.
  plain->assetsKey = "assets/images/no_such_image.png";
  plain->isDumped = true;
  plain->onAssetsReload();
  EXPECT_EQ(plain->get_bitmap(), plainBitmap);
  EXPECT_FALSE(plain->isDumped);
}

TEST_F(GraphicsCache, EveryGraphicOwnsItsShader) {
  GxGraphic* a = GxGraphic::fromRectangle(1, 1, 0xFFFFFFFF);
  GxGraphic* b = GxGraphic::fromRectangle(2, 1, 0xFFFFFFFF);
  ASSERT_NE(a->shader, nullptr);
  EXPECT_NE(a->shader, b->shader);
  EXPECT_NE(a->shader->alpha, nullptr);
  EXPECT_NE(a->shader->colorMultiplier, nullptr);
  EXPECT_NE(a->shader->colorOffset, nullptr);
  EXPECT_NE(a->shader->hasColorTransform, nullptr);
  EXPECT_NE(a->shader->hasTransform, nullptr);
  EXPECT_NE(a->shader->bitmap, nullptr);
}

}  // namespace
