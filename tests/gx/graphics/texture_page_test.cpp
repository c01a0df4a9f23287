// Texture pages: how graphics are laid onto a shared page, which graphics stay off, how long a page
// lives, the batches of paged graphics, and frames drawn headless from a page against the same
// frames drawn from their own images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gx/GxSprite.h"
#include "gx/animation/GxAnimationController.h"
#include "gx/camera_support.h"
#include "gx/graphics/GxGraphic.h"
#include "gx/graphics/GxTexturePage.h"
#include "gx/graphics/frames/GxFrame.h"
#include "gx/graphics/frames/GxFramesCollection.h"
#include "gx/graphics/frames/GxImageFrame.h"
#include "gx/graphics/graphics_support.h"
#include "gx/graphics/tile/GxDrawStack.h"
#include "scene/display/Stage.h"

using graphics_test::gradient;
using gx::graphics::GxGraphic;
using gx::graphics::GxTexturePage;
using gx::graphics::tile::GxDrawBaseItem;
using gx::graphics::tile::GxDrawQuadsItem;
using gx::graphics::tile::GxDrawStack;
using scene::display::BitmapData;
using scene::geom::Matrix;

namespace {

constexpr int B = GxTexturePage::BORDER;

GxGraphic* graphicOf(std::shared_ptr<BitmapData> bitmap) {
  return GxGraphic::createGraphic(std::move(bitmap), std::nullopt);
}

bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

class TexturePage : public graphics_test::GraphicsTest {};

TEST_F(TexturePage, EveryImageLiesOnThePageInsideARepeatOfItsEdges) {
  std::vector<GxGraphic*> graphics = {graphicOf(gradient(5, 3)), graphicOf(gradient(4, 4)), graphicOf(gradient(7, 2))};
  std::vector<GxGraphic*> pages = GxTexturePage::build(graphics);
  ASSERT_EQ(pages.size(), 1u);
  GxGraphic* page = pages[0];
  const BitmapData& p = *page->get_bitmap();
  EXPECT_TRUE(isPowerOfTwo(p.get_width()) && isPowerOfTwo(p.get_height())) << p.get_width() << "x" << p.get_height();
  EXPECT_EQ(page->get_useCount(), 3);
  for (GxGraphic* g : graphics) {
    ASSERT_EQ(g->get_page(), page);
    EXPECT_EQ(g->get_texture(), page);
    const int w = g->width, h = g->height, x0 = g->get_pageX(), y0 = g->get_pageY();
    ASSERT_TRUE(x0 >= B && y0 >= B && x0 + w + B <= p.get_width() && y0 + h + B <= p.get_height());
    // Inside the border each page pixel is the image's pixel nearest to it.
    for (int y = -B; y < h + B; ++y)
      for (int x = -B; x < w + B; ++x)
        ASSERT_EQ(p.getPixel32(x0 + x, y0 + y),
                  g->get_bitmap()->getPixel32(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1)))
            << x << ", " << y;
    // No other image overlaps this one and its border.
    for (GxGraphic* o : graphics) {
      if (o == g) continue;
      const bool apart = o->get_pageX() - B >= x0 + w + B || x0 - B >= o->get_pageX() + o->width + B ||
                         o->get_pageY() - B >= y0 + h + B || y0 - B >= o->get_pageY() + o->height + B;
      EXPECT_TRUE(apart);
    }
  }
  EXPECT_EQ(graphics[0]->get_imageFrame()->get_frame()->parent, graphics[0]);  // frames stay the graphic's
}

TEST_F(TexturePage, GraphicsThatStayOffThePages) {
  GxGraphic* onPage = graphicOf(gradient(4, 4));
  GxGraphic* other = graphicOf(gradient(4, 4));
  ASSERT_EQ(GxTexturePage::build({onPage, other}).size(), 1u);
  GxGraphic* destroyed = graphicOf(gradient(4, 4));
  destroyed->destroy();
  GxGraphic* empty = graphicOf(std::make_shared<BitmapData>(0, 0));
  GxGraphic* large = graphicOf(gradient(63, 10));  // with its border wider than the 64-pixel page
  struct Case {
    const char* what;
    std::vector<GxGraphic*> graphics;
    size_t pages;
  };
  const std::vector<Case> cases = {
      {"null", {nullptr, graphicOf(gradient(4, 4))}, 0},
      {"destroyed", {destroyed, graphicOf(gradient(4, 4))}, 0},
      {"empty", {empty, graphicOf(gradient(4, 4))}, 0},
      {"already on a page", {onPage, graphicOf(gradient(4, 4))}, 0},
      {"too large", {large, graphicOf(gradient(4, 4))}, 0},
      {"repeated",
       [] {
         GxGraphic* g = graphicOf(gradient(4, 4));
         return std::vector<GxGraphic*>{g, g};
       }(),
       0},
      {"two that fit", {graphicOf(gradient(4, 4)), graphicOf(gradient(62, 10))}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GxTexturePage::build(c.graphics, 64).size(), c.pages) << c.what;
    if (c.pages != 0) continue;
    for (GxGraphic* g : c.graphics) {
      if (g != nullptr && g != onPage) {
        EXPECT_EQ(g->get_page(), nullptr) << c.what;
      }
    }
  }
  EXPECT_EQ(onPage->get_page(), other->get_page());
}

TEST_F(TexturePage, WhatDoesNotFitGoesOnTheNextPage) {
  // With their borders four 30 x 30 images fill a 64 x 64 page; the fifth and sixth share a second.
  std::vector<GxGraphic*> graphics;
  for (int i = 0; i < 6; ++i) graphics.push_back(graphicOf(gradient(30, 30)));
  std::vector<GxGraphic*> pages = GxTexturePage::build(graphics, 64);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0]->get_useCount(), 4);
  EXPECT_EQ(pages[1]->get_useCount(), 2);
  for (GxGraphic* page : pages) {
    EXPECT_EQ(page->get_bitmap()->get_width(), 64);
    EXPECT_EQ(page->get_bitmap()->get_height(), 64);
  }
  for (GxGraphic* g : graphics) EXPECT_NE(g->get_page(), nullptr);
  // One left over would be alone on a page: it keeps its own texture.
  graphics.clear();
  for (int i = 0; i < 5; ++i) graphics.push_back(graphicOf(gradient(30, 30)));
  EXPECT_EQ(GxTexturePage::build(graphics, 64).size(), 1u);
  EXPECT_EQ(std::count_if(graphics.begin(), graphics.end(), [](GxGraphic* g) { return g->get_page() == nullptr; }), 1);
}

TEST_F(TexturePage, LetsItsPixelsGoAndLaysThemOutAgainWhenRead) {
  // Images that decode again (here: give their gradient again), as the program's images do.
  auto decoded = [](int w, int h) { return BitmapData::fromSource(w, h, [w, h] { return gradient(w, h)->pixels(); }); };
  std::vector<GxGraphic*> graphics = {graphicOf(decoded(5, 3)), graphicOf(decoded(4, 4)), graphicOf(gradient(7, 2))};
  BitmapData& page = *GxTexturePage::build(graphics)[0]->get_bitmap();
  const std::vector<uint8_t> laid = page.pixels();
  EXPECT_TRUE(graphics[0]->get_bitmap()->pixelsReleased());
  EXPECT_TRUE(graphics[1]->get_bitmap()->pixelsReleased());

  page.releasePixels();  // as after the texture's upload
  ASSERT_TRUE(page.pixelsReleased());
  EXPECT_EQ(page.pixels(), laid);
  EXPECT_TRUE(graphics[0]->get_bitmap()->pixelsReleased());
  EXPECT_FALSE(graphics[2]->get_bitmap()->pixelsReleased());  // drawn, not decoded: it keeps its pixels
}

TEST_F(TexturePage, LivesWhileOneOfItsGraphicsIsOnIt) {
  GxGraphic* a = graphicOf(gradient(4, 4));
  GxGraphic* b = graphicOf(gradient(4, 4));
  GxGraphic* c = graphicOf(gradient(4, 4));
  GxGraphic* page = GxTexturePage::build({a, b, c})[0];

  // Pixels changed in place: drawn from the graphic's own texture, still counted on the page.
  b->get_bitmap()->mutablePixels()[0] = 7;
  EXPECT_EQ(b->get_texture(), b);
  EXPECT_EQ(b->get_page(), page);

  a->destroy();
  EXPECT_EQ(page->get_useCount(), 2);
  b->set_bitmap(gradient(4, 4));  // another bitmap: off the page
  EXPECT_EQ(b->get_page(), nullptr);
  EXPECT_FALSE(page->isDestroyed());
  EXPECT_EQ(c->get_texture(), page);
  c->destroy();
  EXPECT_TRUE(page->isDestroyed());
  EXPECT_EQ(cache.releaseDestroyed(), 3);  // a, c and the page
}

TEST_F(TexturePage, QuadsOfGraphicsOnOnePageShareABatchInDrawingOrder) {
  GxGraphic* a = graphicOf(gradient(4, 4));
  GxGraphic* b = graphicOf(gradient(6, 2));
  GxGraphic* alone = graphicOf(gradient(3, 3));
  GxGraphic* page = GxTexturePage::build({a, b})[0];
  GxDrawStack stack;
  Matrix identity;
  for (GxGraphic* g : {a, b, a, alone, b}) stack.drawQuad(g->get_imageFrame()->get_frame(), identity, nullptr);

  std::vector<GxDrawQuadsItem*> items;
  for (GxDrawBaseItem* i = stack._headOfDrawStack; i != nullptr; i = i->next)
    items.push_back(static_cast<GxDrawQuadsItem*>(i));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]->graphics, page);
  EXPECT_EQ(items[1]->graphics, alone);
  EXPECT_EQ(items[2]->graphics, page);
  auto rect = [](GxGraphic* g) {
    return std::vector<double>{double(g->get_pageX()), double(g->get_pageY()), double(g->width), double(g->height)};
  };
  std::vector<double> first = rect(a), second = rect(b);
  std::vector<double> both = first;
  both.insert(both.end(), second.begin(), second.end());
  both.insert(both.end(), first.begin(), first.end());
  EXPECT_EQ(items[0]->rects, both);
  EXPECT_EQ(items[1]->rects, (std::vector<double>{0, 0, 3, 3}));
  EXPECT_EQ(items[2]->rects, rect(b));
  stack.clearDrawStack();
}

// A width x height image of mixed colours and opacities, no two neighbours alike.
std::shared_ptr<BitmapData> patterned(int width, int height, uint32_t seed) {
  auto b = std::make_shared<BitmapData>(width, height, true, 0);
  uint32_t s = seed;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      s = s * 1664525u + 1013904223u;
      const uint32_t alpha = (s >> 24) < 40 ? 0 : 0x80 + ((s >> 25) & 0x7F);
      b->setPixel32(x, y, (alpha << 24) | (s & 0xFFFFFF));
    }
  return b;
}

class PageDrawing : public camera_test::EngineTest, public ::testing::WithParamInterface<bool> {
 protected:
  PageDrawing() {
    gameWidth = 96;
    gameHeight = 64;
  }
};

// Sprites of two sprite sheets, plain, turned, scaled, flipped and faded, at edges of their frames
// and sheets, and a frame cut to part of its tile, drawn from a page and from their own images. The scales put no pixel
// centre exactly on a texel's edge: there (a scale of 2.5 does it) sharp sampling takes either texel, as rounding
// decides.
TEST_P(PageDrawing, FramesOnAPageDrawAsFromTheirOwnImages) {
  REQUIRE_GL();
  const bool smooth = GetParam();
  gx::GxG::cameras->reset();
  gx::GxG::camera->bgColor = 0xFF102030;
  auto stage = std::make_shared<scene::display::Stage>(gameWidth, gameHeight, std::nullopt);

  std::vector<std::unique_ptr<gx::GxSprite>> sprites;
  auto add = [&](const std::shared_ptr<BitmapData>& sheet, int frame, double x, double y) {
    auto s = std::make_unique<gx::GxSprite>(x, y);
    s->loadGraphic(sheet, true, 6, 5);
    s->animation->set_frameIndex(frame);
    s->set_antialiasing(smooth);
    sprites.push_back(std::move(s));
    return sprites.back().get();
  };
  auto sheetA = patterned(18, 5, 1), sheetB = patterned(12, 10, 2);
  add(sheetA, 0, 2, 2);
  add(sheetB, 3, 10, 2);
  add(sheetA, 2, 18, 2);
  gx::GxSprite* turned = add(sheetB, 1, 30, 10);
  turned->set_angle(33);
  gx::GxSprite* scaled = add(sheetA, 1, 50, 10);
  scaled->scale->set(2.3, 1.7);
  gx::GxSprite* flipped = add(sheetB, 2, 10, 30);
  flipped->flipX = true;
  flipped->scale->set(-1.6, 2.2);
  gx::GxSprite* faded = add(sheetA, 2, 40, 35);
  faded->set_alpha(0.6);
  faded->set_angle(-70);
  faded->scale->set(3, 3);
  // A frame cut to a box of its tile at the sheet's edge and set at its place in the tile, as a
  // packed sheet lists its frames.
  gx::GxSprite* cut = add(sheetB, 0, 62, 30);
  auto* frames = cut->get_graphic()->own(std::make_unique<gx::graphics::frames::GxFramesCollection>(
      cut->get_graphic(), gx::graphics::frames::GxFrameCollectionType::atlas()));
  auto* frame = new gx::graphics::frames::GxFrame(cut->get_graphic());
  frame->set_frame(gx::math::GxRect::get(7, 6, 5, 4));
  frame->sourceSize->set(6, 5);
  frame->offset->set(1, 1);
  frames->pushFrame(frame);
  cut->set_frames(frames);
  cut->set_angle(20);
  cut->scale->set(2.3, 2.3);
  auto draw = [&] {
    return camera_test::drawFrame(*stage, [&] {
      for (auto& s : sprites) s->draw();
    });
  };

  GxGraphic* a = sprites[0]->get_graphic();
  GxGraphic* b = sprites[1]->get_graphic();
  const auto own = draw();
  ASSERT_EQ(GxTexturePage::build({a, b}).size(), 1u);
  const auto paged = draw();
  int items = 0;
  for (GxDrawBaseItem* i = gx::GxG::camera->_drawStack._headOfDrawStack; i != nullptr; i = i->next) ++items;
  EXPECT_EQ(items, 1);

  int largest = 0, differing = 0, drawn = 0;
  for (int y = 0; y < gameHeight; ++y)
    for (int x = 0; x < gameWidth; ++x) {
      const auto p = scene_test::px(*paged, x, y), o = scene_test::px(*own, x, y);
      const int d = std::max({std::abs(p.r - o.r), std::abs(p.g - o.g), std::abs(p.b - o.b), std::abs(p.a - o.a)});
      largest = std::max(largest, d);
      differing += d > 0;
      drawn += p.r != 0x10 || p.g != 0x20 || p.b != 0x30;
    }
  EXPECT_GT(drawn, 400);
  // Smoothing may weigh two texels a step apart where the page's coordinates round differently.
  EXPECT_LE(largest, smooth ? 2 : 0);
  EXPECT_LE(differing, drawn / 20);
  // The unturned, unscaled sprites match exactly either way.
  for (int y = 2; y < 7; ++y)
    for (int x = 2; x < 24; ++x) {
      const auto p = scene_test::px(*paged, x, y), o = scene_test::px(*own, x, y);
      ASSERT_TRUE(p.r == o.r && p.g == o.g && p.b == o.b && p.a == o.a) << x << ", " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Smoothing, PageDrawing, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Smooth" : "Sharp"; });

}  // namespace
