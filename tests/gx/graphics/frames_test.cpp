// Frames: uv values, the cached matrices, quad matrices with rotation and flips, clipping, copying
// and painting.
#include <gtest/gtest.h>

#include <array>

#include "gx/graphics/GxGraphic.h"
#include "gx/graphics/GxRenderMode.h"
#include "gx/graphics/frames/GxFrame.h"
#include "gx/graphics/graphics_support.h"

using graphics_test::gradient;
using gx::graphics::GxGraphic;
using gx::graphics::GxRenderMode;
using gx::graphics::frames::GxFrame;
using gx::math::GxRect;
using scene::geom::Matrix;

namespace {

using M6 = std::array<double, 6>;

M6 six(const Matrix& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }

class Frames : public graphics_test::GraphicsTest {
 protected:
  GxGraphic* sheet(int w, int h) { return GxGraphic::createGraphic(gradient(w, h), std::nullopt); }

  // A frame of g over (x, y, w, h) with source size (w, h) unless given, matrices cached.
  GxFrame* make(GxGraphic* g, double x, double y, double w, double h, int angle = 0, double sw = -1, double sh = -1) {
    auto* f = new GxFrame(g, angle);
    // These frames belong to no collection, so the fixture keeps and frees them.
    _owned.emplace_back(f);
    f->set_frame(GxRect::get(x, y, w, h));
    f->sourceSize->set(sw < 0 ? w : sw, sh < 0 ? h : sh);
    // Comes after the rectangle is set, because the matrices are worked out from the frame's
    // fields. A test that changes the offset later has to call it again.
    f->cacheFrameMatrix();
    return f;
  }
  GxFrame* keep(GxFrame* f) {
    _owned.emplace_back(f);
    return f;
  }

 private:
  std::vector<std::unique_ptr<GxFrame>> _owned;
};

TEST_F(Frames, UvIsTheRectangleAsFractionsOfTheGraphic) {
  GxFrame* f = make(sheet(64, 16), 16, 0, 16, 16);
  EXPECT_DOUBLE_EQ(f->uv->x, 0.25);
  EXPECT_DOUBLE_EQ(f->uv->y, 0);
  // The uv rectangle holds edges, not sizes: width is the right edge, (16 + 16) / 64 = 0.5, while
  // the frame covers only a quarter. Height is likewise the bottom edge, 16 / 16 = 1.
  EXPECT_DOUBLE_EQ(f->uv->width, 0.5);
  EXPECT_DOUBLE_EQ(f->uv->height, 1);
  GxRect* old = f->get_frame();
  f->set_frame(nullptr);
  EXPECT_EQ(f->get_frame(), nullptr);
  EXPECT_DOUBLE_EQ(f->uv->width, 0.5);
  old->put();
}

TEST_F(Frames, CachedMatricesFollowAngleAndOffset) {
  GxGraphic* g = sheet(64, 64);
  // The blit matrix takes bitmap positions to the picture; the tile matrix starts from the frame's
  // own corner. At angle 0 the blit shift is -10 + 2 = -8 and -20 + 3 = -17. At 90 a point goes to
  // (24 - y, x - 10): the corner (10, 20) lands on (4, 0), the right edge of a picture 4 wide and
  // 8 high.
  struct Case {
    int angle;
    double ox, oy;
    M6 blit, tile;
  } cases[] = {
      {90, 0, 0, {0, 1, -1, 0, 24, -10}, {0, 1, -1, 0, 4, 0}},
      {0, 2, 3, {1, 0, 0, 1, -8, -17}, {1, 0, 0, 1, 2, 3}},
      {-90, 0, 0, {0, -1, 1, 0, -20, 18}, {0, -1, 1, 0, 0, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    auto* f = keep(new GxFrame(g, c.angle));
    f->set_frame(GxRect::get(10, 20, 8, 4));
    f->offset->set(c.ox, c.oy);
    f->cacheFrameMatrix();
    EXPECT_EQ(*f->blitMatrix, c.blit);
    EXPECT_EQ(*f->tileMatrix, c.tile);
  }
  GxRenderMode::tile = false;
  EXPECT_FALSE(keep(new GxFrame(g))->tileMatrix.has_value());
}

TEST_F(Frames, QuadMatrixTurnsAndMirrorsWithinTheSourceSize) {
  GxGraphic* g = sheet(64, 64);
  GxFrame* square = make(g, 16, 0, 16, 16);
  GxFrame* wide = make(g, 0, 0, 16, 8);
  GxFrame* mirrored = make(g, 16, 0, 16, 16);
  mirrored->flipX = true;
  // A flip asked for and the frame's own cancel out. Mirroring follows turning, so its extent is
  // the turned picture's: the 16 x 8 frame at 90 is 8 wide and 16 high. Flip x turns 8 - y into 8
  // - (8 - y) = y, hence tx 0; flip y turns x into 16 - x, hence ty 16.
  struct Case {
    const char* what;
    GxFrame* frame;
    int rotation;
    bool flipX, flipY;
    M6 want;
  } cases[] = {
      {"as stored", square, 0, false, false, {1, 0, 0, 1, 0, 0}},
      {"flip x", square, 0, true, false, {-1, 0, 0, 1, 16, 0}},
      {"flip y", square, 0, false, true, {1, 0, 0, -1, 0, 16}},
      {"frame's own flip asked again", mirrored, 0, true, false, {1, 0, 0, 1, 0, 0}},
      {"frame's own flip not asked", mirrored, 0, false, false, {-1, 0, 0, 1, 16, 0}},
      {"turned 90", wide, 90, false, false, {0, 1, -1, 0, 8, 0}},
      {"turned 90, flip x uses the height", wide, 90, true, false, {0, 1, 1, 0, 0, 0}},
      {"turned 90, flip y uses the width", wide, 90, false, true, {0, -1, -1, 0, 8, 16}},
      {"turned -90", wide, -90, false, false, {0, -1, 1, 0, 0, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Filled with nines so that a coefficient left unwritten would show.
    Matrix m(9, 9, 9, 9, 9, 9);
    EXPECT_EQ(&c.frame->prepareMatrix(m, c.rotation, c.flipX, c.flipY), &m);
    EXPECT_EQ(six(m), c.want);
  }
  GxRenderMode::tile = false;
  Matrix m(9, 9, 9, 9, 9, 9);
  EXPECT_TRUE(square->prepareMatrix(m, 90, true, true).isIdentity());
}

TEST_F(Frames, BlitMatrixAppliesFlipsAsGiven) {
  GxFrame* mirrored = make(sheet(64, 64), 16, 0, 16, 16);
  mirrored->flipX = true;
  Matrix m;
  mirrored->prepareTransformedBlitMatrix(m, 0, true, false);
  // Unlike prepareMatrix, this ignores the frame's own flip. Here x is first moved by -16 and then
  // mirrored in the width of 16: 16 - (x - 16) = 32 - x.
  EXPECT_EQ(six(m), (M6{-1, 0, 0, 1, 32, 0}));
  mirrored->prepareTransformedBlitMatrix(m, 0, false, false);
  EXPECT_EQ(six(m), (M6{1, 0, 0, 1, -16, 0}));
}

TEST_F(Frames, ClipKeepsThePartInsideAndRestoresTheCallersRectangle) {
  GxGraphic* g = sheet(64, 64);
  GxFrame* f = make(g, 32, 0, 16, 16);
  f->offset->set(2, 3);
  f->cacheFrameMatrix();
  GxRect clip(0, 0, 8, 8);
  GxFrame* part = keep(f->clipTo(&clip));
  EXPECT_EQ(part->type, GxFrame::FRAME_PLAIN);
  EXPECT_EQ(part->offset->get_x(), 2);
  EXPECT_EQ(part->offset->get_y(), 3);
  GxRect* r = part->get_frame();
  // The clip is in picture coordinates, the offset included: 8 - 2 = 6 and 8 - 3 = 5 are left of
  // the frame. The two zeros only fill up the array type.
  EXPECT_EQ((M6{r->x, r->y, r->width, r->height, 0, 0}), (M6{32, 0, 6, 5, 0, 0}));
  EXPECT_EQ(clip.x, 0);
  EXPECT_EQ(clip.y, 0);
  EXPECT_EQ(part->sourceSize->get_x(), 16);

  GxRect away(100, 100, 5, 5);
  // Nothing in common: the result is an empty frame with zero rectangle and offset, not null.
  GxFrame* empty = keep(f->clipTo(&away));
  EXPECT_EQ(empty->type, GxFrame::FRAME_EMPTY);
  r = empty->get_frame();
  EXPECT_EQ((M6{r->x, r->y, r->width, r->height, 0, 0}), (M6{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(empty->offset->get_x(), 0);
  EXPECT_EQ(away.x, 100);
  EXPECT_EQ(away.y, 100);

  // A weak clip rectangle goes back to its pool only after it was restored.
  GxRect* weak = GxRect::weak(0, 0, 4, 4);
  f->clipTo(weak, part);
  EXPECT_TRUE(weak->_inPool);
  EXPECT_EQ(weak->x, 0);
  r = part->get_frame();
  EXPECT_EQ((M6{r->x, r->y, r->width, r->height, 0, 0}), (M6{32, 0, 2, 1, 0, 0}));
}

TEST_F(Frames, ClipOfATurnedFrameMapsBackIntoTheBitmap) {
  // Stored turned by -90: the 8 x 4 picture occupies a 4 x 8 rectangle.
  GxFrame* f = make(sheet(64, 64), 10, 20, 4, 8, -90, 8, 4);
  // The picture's two left columns are the first two rows of the stored block, so width 2 becomes
  // height 2 and the clip's full height 4 becomes the stored width 4.
  GxRect clip(0, 0, 2, 4);
  GxFrame* part = keep(f->clipTo(&clip));
  GxRect* r = part->get_frame();
  EXPECT_EQ((M6{r->x, r->y, r->width, r->height, 0, 0}), (M6{10, 20, 4, 2, 0, 0}));
}

TEST_F(Frames, CopyIntoAnExistingFrameReusesItAndItsRectangle) {
  GxGraphic* g = sheet(64, 64);
  GxFrame* f = make(g, 8, 8, 16, 16);
  f->offset->set(1, 2);
  f->flipY = true;
  f->name = "n";
  f->cacheFrameMatrix();
  GxFrame* target = make(g, 0, 0, 4, 4);
  int ready = GxRect::get_pool().length();
  GxRect* own = target->get_frame();
  EXPECT_EQ(f->copyTo(target), target);
  EXPECT_EQ(GxRect::get_pool().length(), ready);
  EXPECT_EQ(target->get_frame(), own);  // refilled, not handed back and taken again
  EXPECT_FALSE(target->get_frame()->_inPool);
  EXPECT_NE(target->get_frame(), f->get_frame());
  EXPECT_EQ(target->get_frame()->x, 8);
  EXPECT_EQ(target->offset->get_y(), 2);
  EXPECT_NE(target->offset, f->offset);
  EXPECT_TRUE(target->flipY);
  EXPECT_EQ(*target->name, "n");
  EXPECT_EQ(*target->tileMatrix, *f->tileMatrix);
}

TEST_F(Frames, PaintCopiesPixelsAtTheirOffset) {
  GxGraphic* g = sheet(32, 32);
  GxFrame* f = make(g, 8, 4, 4, 4, 0, 6, 5);
  f->offset->set(2, 1);
  f->cacheFrameMatrix();
  auto b = f->paint();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->get_width(), 6);
  EXPECT_EQ(b->get_height(), 5);
  EXPECT_EQ(b->getPixel32(0, 0), 0u);
  EXPECT_EQ(b->getPixel32(2, 1), 0xFF080400u);
  // The last pixel of the 4 x 4 block: (8 + 3, 4 + 3) = (11, 7) in the sheet, whose gradient puts
  // x in red and y in green.
  EXPECT_EQ(b->getPixel32(5, 4), 0xFF0B0700u);

  // Turned 90: the stored 4 x 2 block shows as a 2 x 4 picture.
  GxFrame* turned = make(g, 0, 0, 4, 2, 90, 2, 4);
  auto t = turned->paint();
  EXPECT_EQ(t->get_width(), 2);
  EXPECT_EQ(t->get_height(), 4);
  EXPECT_EQ(t->getPixel32(1, 0), 0xFF000000u);  // stored (0, 0)
  EXPECT_EQ(t->getPixel32(0, 3), 0xFF030100u);  // stored (3, 1)

  auto flipped = f->paintRotatedAndFlipped(nullptr, nullptr, 0, true, false);
  EXPECT_EQ(flipped->getPixel32(3, 1), 0xFF080400u);  // 6 - 2 - 1

  f->type = GxFrame::FRAME_EMPTY;
  // An empty frame still clears a bitmap passed in, so old pixels do not stay behind.
  auto cleared = f->paint(b);
  EXPECT_EQ(cleared, b);
  EXPECT_EQ(b->getPixel32(2, 1), 0u);
  auto swapped = f->paintRotatedAndFlipped(nullptr, nullptr, 90);
  EXPECT_EQ(swapped->get_width(), 5);
  EXPECT_EQ(swapped->get_height(), 6);
  // A bitmap of the wrong size is replaced when asked.
  auto small = gradient(2, 2);
  f->type = GxFrame::FRAME_PLAIN;
  // The last argument allows replacing: 2 x 2 is not the frame's 6 x 5, so the old bitmap is
  // disposed and the caller has to use the returned one.
  auto replaced = f->paint(small, nullptr, false, true);
  EXPECT_NE(replaced, small);
  EXPECT_TRUE(small->isDisposed());
}

TEST_F(Frames, DestroyTwiceOnlyClearsFields) {
  GxFrame* f = make(sheet(8, 8), 0, 0, 8, 8);
  GxRect* r = f->get_frame();
  int ready = GxRect::get_pool().length();
  f->destroy();
  EXPECT_TRUE(r->_inPool);
  // The two are the frame's rectangle and its uv.
  EXPECT_EQ(GxRect::get_pool().length(), ready + 2);
  EXPECT_EQ(f->parent, nullptr);
  EXPECT_EQ(f->sourceSize, nullptr);
  EXPECT_FALSE(f->blitMatrix.has_value());
  // Nothing may go back twice, or the pool would hand one rectangle to two owners.
  f->destroy();
  EXPECT_EQ(GxRect::get_pool().length(), ready + 2);
}

}  // namespace
