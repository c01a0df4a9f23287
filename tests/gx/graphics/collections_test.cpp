// Frame collections: the whole-image collection, tile cutting (rows first, flooring, spacing,
// regions), look-up of earlier cuts, clamping, and what the collections keep of their arguments.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "gx/graphics/GxGraphic.h"
#include "gx/graphics/frames/GxFrame.h"
#include "gx/graphics/frames/GxFramesCollection.h"
#include "gx/graphics/frames/GxImageFrame.h"
#include "gx/graphics/frames/GxTileFrames.h"
#include "gx/graphics/graphics_support.h"

using graphics_test::gradient;
using gx::graphics::GxGraphic;
using gx::graphics::frames::GxFrame;
using gx::graphics::frames::GxFramesCollection;
using gx::graphics::frames::GxImageFrame;
using gx::graphics::frames::GxTileFrames;
using gx::math::GxPoint;
using gx::math::GxRect;

namespace {

using R4 = std::array<double, 4>;
// An array compares and prints as a whole, so one failed check shows the four values.
R4 box(const GxRect* r) { return {r->x, r->y, r->width, r->height}; }

class Collections : public graphics_test::GraphicsTest {
 protected:
  // No key is given, and two calls still give two graphics, even of one size; tests that compare
  // cuts of different sheets rest on this.
  GxGraphic* sheet(int w, int h) { return GxGraphic::createGraphic(gradient(w, h), std::nullopt); }
};

TEST_F(Collections, ImageFrameIsMadeOnceWhicheverWayItIsAskedFor) {
  GxGraphic* a = sheet(20, 10);
  GxImageFrame* first = GxImageFrame::fromGraphic(a);
  EXPECT_EQ(GxImageFrame::fromGraphic(a), first);
  EXPECT_EQ(a->get_imageFrame(), first);
  ASSERT_EQ(first->frames.size(), 1u);
  EXPECT_EQ(box(first->get_frame()->get_frame()), (R4{0, 0, 20, 10}));
  EXPECT_EQ(first->get_frame()->sourceSize->get_x(), 20);

  GxGraphic* b = sheet(20, 10);
  GxImageFrame* viaProperty = b->get_imageFrame();
  EXPECT_EQ(GxImageFrame::fromGraphic(b), viaProperty);
  EXPECT_EQ(GxImageFrame::fromGraphic(nullptr), nullptr);

  // A region with zero sizes reaches to the bitmap's edges.
  GxImageFrame* part = GxImageFrame::fromGraphic(a, GxRect::get(5, 2, 0, 0));
  EXPECT_NE(part, first);
  EXPECT_EQ(box(part->get_frame()->get_frame()), (R4{5, 2, 15, 8}));
  // The zero sizes were resolved before the collection was filed: 20 - 5 = 15 and 10 - 2 = 8, so
  // the same region written out in full finds it.
  EXPECT_EQ(GxImageFrame::fromGraphic(a, GxRect::weak(5, 2, 15, 8)), part);
}

struct CutCase {
  const char* what;
  int width, height;
  double tileW, tileH;
  std::vector<double> region;   // empty: none
  std::vector<double> spacing;  // empty: none
  int rows, cols;
  // May hold fewer frames than the cut; only those listed are compared.
  std::vector<R4> first;  // the first frames, rows first
};

TEST_F(Collections, TilesAreCutRowsFirstAndFloored) {
  // Tiles and the gaps between them have to fit: 3 x 32 + 2 x 2 = 100 needs no gap after the last
  // tile. In the fractions case tile width 16.7 becomes 16 and region width 48.9 becomes 48,
  // giving 48 / 16 = 3 columns. In the clamped case the region decides the 3 columns, but the
  // bitmap ends at 40, so the third tile keeps 40 - 32 = 8.
  const CutCase cases[] = {
      {"spacing",
       100,
       64,
       32,
       32,
       {},
       {2, 0},
       2,
       3,
       {{0, 0, 32, 32}, {34, 0, 32, 32}, {68, 0, 32, 32}, {0, 32, 32, 32}}},
      {"leftover not cut", 40, 16, 16, 16, {0, 0, 40, 16}, {}, 1, 2, {{0, 0, 16, 16}, {16, 0, 16, 16}}},
      {"zero width is one column", 40, 16, 0, 8, {}, {}, 2, 1, {{0, 0, 0, 8}, {0, 8, 0, 8}}},
      {"region offset", 40, 40, 16, 16, {8, 8, 32, 32}, {}, 2, 2, {{8, 8, 16, 16}, {24, 8, 16, 16}}},
      {"fractions floored", 48, 16, 16.7, 16.2, {0.5, 0, 48.9, 16}, {}, 1, 3, {{0, 0, 16, 16}}},
      {"tiles past the bitmap clamped",
       40,
       16,
       16,
       16,
       {0, 0, 48, 16},
       {},
       1,
       3,
       {{0, 0, 16, 16}, {16, 0, 16, 16}, {32, 0, 8, 16}}},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.what);
    GxGraphic* g = sheet(c.width, c.height);
    GxRect* region = c.region.empty() ? nullptr : GxRect::get(c.region[0], c.region[1], c.region[2], c.region[3]);
    GxPoint* spacing = c.spacing.empty() ? nullptr : GxPoint::get(c.spacing[0], c.spacing[1]);
    GxTileFrames* tiles = GxTileFrames::fromGraphic(g, GxPoint::get(c.tileW, c.tileH), region, spacing);
    EXPECT_EQ(tiles->numRows, c.rows);
    EXPECT_EQ(tiles->numCols, c.cols);
    ASSERT_EQ(tiles->get_numFrames(), c.rows * c.cols);
    for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(box(tiles->frames[i]->get_frame()), c.first[i]) << i;
    EXPECT_EQ(tiles->tileSize->get_x(), std::floor(c.tileW));
  }
}

TEST_F(Collections, EarlierCutsAreFoundWithEqualParameters) {
  GxGraphic* g = sheet(64, 32);
  GxTileFrames* tiles = GxTileFrames::fromGraphic(g, GxPoint::get(16, 16));
  EXPECT_EQ(GxTileFrames::fromGraphic(g, GxPoint::get(16, 16)), tiles);
  // No region means the whole bitmap, so naming the full 64 x 32 gives equal parameters.
  EXPECT_EQ(GxTileFrames::fromGraphic(g, GxPoint::get(16, 16), GxRect::get(0, 0, 64, 32)), tiles);
  EXPECT_NE(GxTileFrames::fromGraphic(g, GxPoint::get(16, 16), nullptr, GxPoint::get(1, 0)), tiles);
  EXPECT_NE(GxTileFrames::fromGraphic(g, GxPoint::get(32, 16)), tiles);
  // Filed under the floored size: 8.7 becomes 8, which the next request asks for directly.
  GxTileFrames* floored = GxTileFrames::fromGraphic(g, GxPoint::get(8.7, 8));
  EXPECT_EQ(GxTileFrames::fromGraphic(g, GxPoint::get(8, 8)), floored);
  EXPECT_TRUE(tiles->equals(GxPoint::weak(16, 16)));
  EXPECT_FALSE(tiles->equals(GxPoint::weak(16, 16), nullptr, nullptr, nullptr, GxPoint::weak(1, 1)));
  // Each graphic keeps its own cuts.
  EXPECT_NE(GxTileFrames::fromGraphic(sheet(64, 32), GxPoint::get(16, 16)), tiles);
}

TEST_F(Collections, WeakArgumentsAreNeverKept) {
  GxGraphic* g = sheet(32, 16);
  // A weak value goes back to its pool once the callee is done with it. Keeping it would let a
  // later get overwrite the collection's size, region or spacing, so the cut has to hold copies.
  GxPoint* weakSize = GxPoint::weak(16, 16);
  GxRect* weakRegion = GxRect::weak(0, 0, 32, 16);
  GxPoint* weakSpacing = GxPoint::weak(0, 0);
  GxTileFrames* tiles = GxTileFrames::fromGraphic(g, weakSize, weakRegion, weakSpacing);
  EXPECT_NE(tiles->tileSize, weakSize);
  EXPECT_NE(tiles->region, weakRegion);
  EXPECT_NE(tiles->tileSpacing, weakSpacing);
  for (GxPoint* p : {tiles->tileSize, tiles->tileSpacing}) {
    EXPECT_FALSE(p->_inPool);
    EXPECT_FALSE(p->_weak);
  }
  EXPECT_FALSE(tiles->region->_inPool);
  // Points handed out later are never the collection's own.
  GxPoint* next = GxPoint::get(99, 99);
  EXPECT_NE(next, tiles->tileSize);
  EXPECT_NE(next, tiles->tileSpacing);
  next->put();
  EXPECT_EQ(tiles->tileSize->get_x(), 16);
  // A request answered from an earlier cut gives its arguments back.
  GxPoint* again = GxPoint::get(16, 16);
  EXPECT_EQ(GxTileFrames::fromGraphic(g, again), tiles);
  EXPECT_TRUE(again->_inPool);

  GxRect* weakPart = GxRect::weak(0, 0, 8, 8);
  GxImageFrame* image = GxImageFrame::fromGraphic(g, weakPart);
  EXPECT_NE(image->get_frame()->get_frame(), weakPart);
  EXPECT_FALSE(image->get_frame()->get_frame()->_inPool);
  EXPECT_FALSE(image->get_frame()->get_frame()->_weak);
  // Taken from the pool after the cut: had the frame's rectangle gone back there, this call could
  // return it.
  GxRect* border = GxRect::get(1, 1, 1, 1);
  EXPECT_NE(border, image->get_frame()->get_frame());
  border->put();
}

TEST_F(Collections, RectanglesAreClampedToTheBitmap) {
  GxGraphic* g = sheet(10, 10);
  // The graphic takes over the collection through own; c only refers to it.
  GxFramesCollection& c = *g->own(std::make_unique<GxFramesCollection>(g));
  // The edges are clamped, not the sizes: x -5 with width 20 ends at 15, which leaves 0 to 10.
  // Past the right edge x stops at 10 and the width is 0. From y -3 with height 20 the end is 17,
  // so again 0 to 10 remains.
  const struct {
    R4 in, out;
  } cases[] = {
      {{-5, 0, 20, 10}, {0, 0, 10, 10}},
      {{12, 0, 4, 4}, {10, 0, 0, 4}},
      {{2, -3, 4, 20}, {2, 0, 4, 10}},
      {{1, 2, 3, 4}, {1, 2, 3, 4}},
  };
  for (const auto& k : cases) {
    GxRect r(k.in[0], k.in[1], k.in[2], k.in[3]);
    // The caller's rectangle itself is changed and returned, not a copy.
    EXPECT_EQ(c.checkFrame(&r), &r);
    EXPECT_EQ(box(&r), k.out);
  }
  c.destroy();
}

TEST_F(Collections, NamedFramesAreFiledOnce) {
  GxGraphic* g = sheet(16, 16);
  GxFramesCollection& c = *g->own(std::make_unique<GxFramesCollection>(g));
  auto* a = new GxFrame(g);
  a->name = "walk";
  a->set_frame(GxRect::get(0, 0, 8, 8));
  EXPECT_EQ(c.pushFrame(a), a);
  auto* b = new GxFrame(g);
  b->name = "walk";
  b->set_frame(GxRect::get(8, 8, 8, 8));
  // The name decides, not the rectangle: the second frame is not filed and the caller gets the
  // first one back, so it has to go on with the returned pointer.
  EXPECT_EQ(c.pushFrame(b), a);
  EXPECT_EQ(c.get_numFrames(), 1);
  EXPECT_EQ(c.framesHash.at("walk"), a);
  c.destroy();
}

}  // namespace
