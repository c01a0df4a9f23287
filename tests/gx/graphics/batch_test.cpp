// Draw items and the batching rule: which draws share an item, what a quad carries, how items are
// recycled and rendered, and a sprite-sheet frame drawn through a batch onto a headless stage.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gx/graphics/GxGraphic.h"
#include "gx/graphics/frames/GxFrame.h"
#include "gx/graphics/frames/GxImageFrame.h"
#include "gx/graphics/frames/GxTileFrames.h"
#include "gx/graphics/graphics_support.h"
#include "gx/graphics/tile/GxDrawStack.h"
#include "gx/graphics/tile/GxGraphicsShader.h"
#include "scene/display/Sprite.h"
#include "scene/display/Stage.h"
#include "scene/render_support.h"

using graphics_test::gradient;
using gx::graphics::GxGraphic;
using gx::graphics::frames::GxFrame;
using gx::graphics::frames::GxTileFrames;
using gx::graphics::tile::GxDrawBaseItem;
using gx::graphics::tile::GxDrawItemType;
using gx::graphics::tile::GxDrawQuadsItem;
using gx::graphics::tile::GxDrawStack;
using gx::graphics::tile::GxDrawTarget;
using gx::graphics::tile::GxDrawTrianglesItem;
using gx::graphics::tile::GxGraphicsShader;
using gx::math::GxPoint;
using scene::display::BlendMode;
using scene::geom::ColorTransform;
using scene::geom::Matrix;

namespace {

class Batching : public graphics_test::GraphicsTest {
 protected:
  // Clearing resets the items' graphic pointers, so none still refers to a graphic when the base
  // class tears down.
  void TearDown() override {
    stack.clearDrawStack();
    graphics_test::GraphicsTest::TearDown();
  }
  // Each call makes a new graphic, even for equal sizes, and returns the frame covering its whole
  // image. Two calls therefore give frames that cannot share an item.
  GxFrame* frameOf(int w, int h) {
    return GxGraphic::createGraphic(gradient(w, h), std::nullopt)->get_imageFrame()->get_frame();
  }
  int items() const {
    int n = 0;
    // Follows next, the drawing order across item types, not nextTyped, which links items of one
    // type.
    for (GxDrawBaseItem* i = stack._headOfDrawStack; i != nullptr; i = i->next) ++n;
    return n;
  }

  GxDrawStack stack;
  Matrix identity;
};

// One drawQuad call of a table row. The transform counts only with hasTransform set; otherwise a
// null pointer is passed, which lets a row tell "no transform" from a neutral one.
struct Draw {
  int frame = 0;  // 0: first graphic, 1: second
  ColorTransform transform;
  bool hasTransform = false;
  std::optional<BlendMode> blend = std::nullopt;
  bool smooth = false;
  bool ownShader = false;
};

// A draw is compared with the current item alone, not with earlier ones. That is why first,
// second, first graphic gives 3 items: the third draw does not go back to the first item. Alpha
// travels per vertex and blend modes are not compared, so neither splits a batch, whereas colour
// multipliers, offsets, smoothing and a shader do.
TEST_F(Batching, SameGraphicAndStatesShareAnItemAndAnythingElseStartsOne) {
  // The first four arguments are the red, green, blue and alpha multipliers, the next four the
  // offsets in the same order. This one halves green, and the one below adds 10 to alpha.
  ColorTransform tint(1, 0.5, 1, 1);
  ColorTransform offset(1, 1, 1, 1, 0, 0, 0, 10);
  ColorTransform faded(1, 1, 1, 0.5);
  ColorTransform neutral(1, 1, 1, 1, 0, 0, 0, 0);
  const struct {
    const char* what;
    std::vector<Draw> draws;
    int items;
  } cases[] = {
      {"same graphic twice", {{0, {}, false}, {0, {}, false}}, 1},
      {"another graphic between", {{0, {}, false}, {1, {}, false}, {0, {}, false}}, 3},
      {"blend modes never split", {{0, {}, false, BlendMode::OVERLAY}, {0, {}, false, BlendMode::SCREEN}}, 1},
      {"alpha alone batches with opaque", {{0, {}, false}, {0, faded, true}}, 1},
      {"neutral transform batches with none", {{0, {}, false}, {0, neutral, true}}, 1},
      {"a multiplier splits", {{0, {}, false}, {0, tint, true}}, 2},
      {"an offset splits", {{0, tint, true}, {0, offset, true}}, 2},
      {"smoothing splits", {{0, {}, false, {}, false}, {0, {}, false, {}, true}}, 2},
      {"a shader splits", {{0, {}, false, {}, false, false}, {0, {}, false, {}, false, true}}, 2},
  };
  GxFrame* frames[] = {frameOf(4, 4), frameOf(4, 4)};
  GxGraphicsShader shader;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one stack, so the items of the row before have to go first.
    stack.clearDrawStack();
    for (const Draw& d : c.draws)
      stack.drawQuad(frames[d.frame], identity, d.hasTransform ? &d.transform : nullptr, d.blend, d.smooth,
                     d.ownShader ? &shader : nullptr);
    EXPECT_EQ(items(), c.items);
    int quads = 0;
    // The item count alone would not notice a lost quad, so the quads of all items are added up
    // and compared with the draws. The cast holds because drawQuad is the one call that filled the
    // stack.
    for (GxDrawBaseItem* i = stack._headOfDrawStack; i != nullptr; i = i->next)
      quads += static_cast<GxDrawQuadsItem*>(i)->numQuads();
    EXPECT_EQ(quads, int(c.draws.size()));
  }
}

TEST_F(Batching, StartingABatchLinksTheStackInDrawingOrder) {
  GxGraphic* a = GxGraphic::fromRectangle(2, 2, 0xFFFF0000);
  GxGraphic* b = GxGraphic::fromRectangle(2, 2, 0xFF00FF00);
  GxDrawQuadsItem* first = stack.startQuadBatch(a, false);
  // A different blend mode still returns the running item, as graphic and flags agree.
  EXPECT_EQ(stack.startQuadBatch(a, false, false, BlendMode::SCREEN), first);
  GxDrawQuadsItem* second = stack.startQuadBatch(b, true, true, std::nullopt, true);
  EXPECT_EQ(second->type, GxDrawItemType::TILES);
  EXPECT_TRUE(second->colored);
  EXPECT_TRUE(second->hasColorOffsets);
  EXPECT_TRUE(second->antialiasing);
  EXPECT_EQ(second->blending, 0);
  // The same graphic and flags as the first item, but the second is current by now, so a new item
  // starts.
  GxDrawQuadsItem* third = stack.startQuadBatch(a, false);
  EXPECT_EQ(stack._headOfDrawStack, first);
  EXPECT_EQ(first->next, second);
  EXPECT_EQ(second->next, third);
  EXPECT_EQ(stack._currentDrawItem, third);
  // The two links run in opposite directions: next leads from the first item to the third, while
  // the typed list has the newest at its head and nextTyped leads back to the oldest.
  EXPECT_EQ(stack._headTiles, third);
  EXPECT_EQ(third->nextTyped, second);
  EXPECT_EQ(second->nextTyped, first);
}

TEST_F(Batching, ClearedItemsAreResetAndTakenAgainInTheOrderTheyStarted) {
  GxGraphic* a = GxGraphic::fromRectangle(2, 2, 0xFFFF0000);
  GxGraphic* b = GxGraphic::fromRectangle(2, 2, 0xFF00FF00);
  // Empties the store of free items, so that the items below are new and the store later holds
  // these two alone.
  stack.releaseStorage();
  GxDrawQuadsItem* first = stack.startQuadBatch(a, false);
  first->addQuad(a->get_imageFrame()->get_frame(), identity, nullptr);
  GxDrawQuadsItem* second = stack.startQuadBatch(b, false);
  stack.clearDrawStack();
  EXPECT_EQ(stack._headOfDrawStack, nullptr);
  EXPECT_EQ(stack._headTiles, nullptr);
  // Clearing turns the typed list round: while drawing, nextTyped led from second to first, now it
  // leads from first to second. The items are thus taken again in the order they were started.
  EXPECT_EQ(stack._storageTilesHead, first);
  EXPECT_EQ(first->nextTyped, second);
  EXPECT_EQ(first->graphics, nullptr);
  EXPECT_TRUE(first->rects.empty());
  // A free item is not tied to its old graphic: the one that held a now serves b.
  EXPECT_EQ(stack.startQuadBatch(b, false), first);
  EXPECT_EQ(stack.startQuadBatch(a, false), second);
  EXPECT_EQ(second->next, nullptr);
  EXPECT_EQ(stack._storageTilesHead, nullptr);
}

// A camera's items stay its own: another stack drawing between two of its frames neither takes them
// nor gives it others, so each batch finds the storage its place had the frame before.
TEST_F(Batching, EachStackTakesBackItsOwnItems) {
  GxGraphic* a = GxGraphic::fromRectangle(2, 2, 0xFFFF0000);
  GxDrawStack other;
  GxDrawQuadsItem* mine = stack.startQuadBatch(a, false);
  GxDrawQuadsItem* theirs = other.startQuadBatch(a, false);
  stack.clearDrawStack();
  other.clearDrawStack();
  // The item held uncoloured quads before and is taken for a coloured batch, so the flags do not
  // matter for reuse either.
  EXPECT_EQ(other.startQuadBatch(a, true), theirs);
  // The flag differs from the current item's, which forces a new batch. At this point mine lies
  // free in the first stack's store, and it still must not be handed out here.
  EXPECT_NE(other.startQuadBatch(a, false), mine);  // a new item: the other stack has no free one left
  EXPECT_EQ(stack.startQuadBatch(a, false), mine);
  EXPECT_EQ(stack._storageTilesHead, nullptr);
}

TEST_F(Batching, QuadsCarryRectangleMatrixAlphaAndNeutralColoursWithoutATransform) {
  // The 16 x 8 image is cut into two 8 x 8 tiles. Frame 1 is the right one, so its rectangle
  // starts at x = 8.
  GxFrame* f =
      GxTileFrames::fromGraphic(GxGraphic::createGraphic(gradient(16, 8), std::nullopt), GxPoint::get(8, 8))->frames[1];
  GxDrawQuadsItem* item = stack.startQuadBatch(f->parent, true, true);
  item->addQuad(f, Matrix(2, 0, 0, 3, 5, 6), nullptr);
  ColorTransform t(0.5, 0.25, 0.75, 0.6, 10, 20, 30, 40);
  item->addQuad(f, identity, &t);
  // Four numbers per quad: x, y, width and height within the graphic. The matrix does not alter
  // them.
  EXPECT_EQ(item->rects, (std::vector<double>{8, 0, 8, 8, 8, 0, 8, 8}));
  EXPECT_EQ(std::vector<double>(item->transforms.begin(), item->transforms.begin() + 6),
            (std::vector<double>{2, 0, 0, 3, 5, 6}));
  // One alpha per vertex, four per quad: 1 for the quad without a transform, then the second
  // quad's 0.6.
  EXPECT_EQ(item->alphas, (std::vector<double>{1, 1, 1, 1, 0.6, 0.6, 0.6, 0.6}));
  // 2 quads * 4 vertices * 4 channels = 32 values.
  ASSERT_EQ(item->colorMultipliers->size(), 32u);
  EXPECT_EQ(std::vector<double>(item->colorMultipliers->begin(), item->colorMultipliers->begin() + 4),
            (std::vector<double>{1, 1, 1, 1}));
  // The last vertex of the second quad. Its fourth multiplier is 1, not 0.6, because the alpha
  // multiplier already went into alphas and would otherwise apply twice.
  EXPECT_EQ(std::vector<double>(item->colorMultipliers->begin() + 28, item->colorMultipliers->end()),
            (std::vector<double>{0.5, 0.25, 0.75, 1}));
  EXPECT_EQ(std::vector<double>(item->colorOffsets->begin(), item->colorOffsets->begin() + 4),
            (std::vector<double>{0, 0, 0, 0}));
  // Each quad takes 16 values, so index 16 is the first vertex of the second quad. The alpha
  // offset, 40, does stay in this list.
  EXPECT_EQ(std::vector<double>(item->colorOffsets->begin() + 16, item->colorOffsets->begin() + 20),
            (std::vector<double>{10, 20, 30, 40}));
  // An item without colour flags carries no colour lists.
  GxDrawQuadsItem plain;
  plain.addQuad(f, identity, &t);
  EXPECT_EQ(plain.colorMultipliers, nullptr);
  EXPECT_EQ(plain.colorOffsets, nullptr);
}

// A batch that a caller takes up again after a later one started keeps all its quads, in order, and
// leaves the later batch's as they were, colours included; a cleared stack starts empty again.
TEST_F(Batching, ABatchTakenUpAgainKeepsItsQuadsAndTheLaterBatchs) {
  GxFrame* fa = frameOf(4, 2);
  GxFrame* fb = frameOf(3, 5);
  ColorTransform tint(0.5, 0.25, 0.75, 0.8, 1, 2, 3, 4);
  ColorTransform other(0.1, 0.2, 0.3, 1, 5, 6, 7, 8);
  // The second pass gets items that the first one used and clearing recycled, so leftovers from
  // the earlier frame would show up here.
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    stack.clearDrawStack();
    GxDrawQuadsItem* first = stack.startQuadBatch(fa->parent, true, true);
    first->addQuad(fa, Matrix(1, 0, 0, 1, 10, 0), &tint);
    GxDrawQuadsItem* second = stack.startQuadBatch(fb->parent, true, false);
    second->addQuad(fb, Matrix(1, 0, 0, 1, 20, 0), &other);
    // Adds to first after second has started and holds a quad, which is the interleaving under
    // test. The x offsets 10 to 50 mark the order of the calls.
    first->addQuad(fa, Matrix(1, 0, 0, 1, 30, 0), &other);
    second->addQuad(fb, Matrix(1, 0, 0, 1, 40, 0), &tint);
    first->addQuad(fa, Matrix(1, 0, 0, 1, 50, 0), nullptr);

    EXPECT_EQ(first->rects, (std::vector<double>{0, 0, 4, 2, 0, 0, 4, 2, 0, 0, 4, 2}));
    EXPECT_EQ(first->transforms, (std::vector<double>{1, 0, 0, 1, 10, 0, 1, 0, 0, 1, 30, 0, 1, 0, 0, 1, 50, 0}));
    EXPECT_EQ(first->alphas, (std::vector<double>{0.8, 0.8, 0.8, 0.8, 1, 1, 1, 1, 1, 1, 1, 1}));
    ASSERT_NE(first->colorMultipliers, nullptr);
    ASSERT_NE(first->colorOffsets, nullptr);
    ASSERT_EQ(first->colorMultipliers->size(), 48u);
    ASSERT_EQ(first->colorOffsets->size(), 48u);
    // v runs over the four vertices of a quad, and a channel sits at 16 * quad + 4 * v + channel.
    // So 16 + 4 * v + 2 is the blue of the second quad, 0.3 from other, and 32 onwards is the
    // third quad, which had no transform and holds multipliers 1 and offsets 0.
    for (std::size_t v = 0; v < 4; ++v) {
      EXPECT_EQ((*first->colorMultipliers)[4 * v], 0.5);
      EXPECT_EQ((*first->colorMultipliers)[16 + 4 * v + 2], 0.3);
      EXPECT_EQ((*first->colorMultipliers)[32 + 4 * v], 1);
      EXPECT_EQ((*first->colorOffsets)[4 * v + 3], 4);
      EXPECT_EQ((*first->colorOffsets)[16 + 4 * v], 5);
      EXPECT_EQ((*first->colorOffsets)[32 + 4 * v + 1], 0);
    }
    EXPECT_EQ(second->rects, (std::vector<double>{0, 0, 3, 5, 0, 0, 3, 5}));
    EXPECT_EQ(second->transforms, (std::vector<double>{1, 0, 0, 1, 20, 0, 1, 0, 0, 1, 40, 0}));
    ASSERT_NE(second->colorMultipliers, nullptr);
    // Both transforms have offsets, but the batch was started without the offsets flag, so it
    // keeps no list for them.
    EXPECT_EQ(second->colorOffsets, nullptr);
    ASSERT_EQ(second->colorMultipliers->size(), 32u);
    // Green of the first vertex in each quad: 0.2 from other, then 0.25 from tint, the reverse of
    // the order in the first batch.
    EXPECT_EQ((*second->colorMultipliers)[1], 0.2);
    EXPECT_EQ((*second->colorMultipliers)[16 + 1], 0.25);
  }
  stack.clearDrawStack();
  GxDrawQuadsItem* again = stack.startQuadBatch(fa->parent, false);
  EXPECT_TRUE(again->rects.empty());
  // The new batch asks for no colours, so a recycled item must not bring its old list along.
  EXPECT_EQ(again->colorMultipliers, nullptr);
  again->addQuad(fa, identity, nullptr);
  EXPECT_EQ(again->rects, (std::vector<double>{0, 0, 4, 2}));
}

TEST_F(Batching, ABatchAtFullAlphaHandsOneAlphaForAllItsVertices) {
  scene::display::Graphics canvas;
  GxDrawTarget camera{&canvas, false};
  GxFrame* f = frameOf(4, 4);
  GxGraphicsShader* s = f->parent->shader;
  ColorTransform faded(1, 1, 1, 0.5);
  stack.drawQuad(f, identity, &faded);
  stack.render(camera);
  // One quad at half alpha hands over four values, one for each vertex. They stay on the shader
  // and have to be replaced by the next render.
  EXPECT_EQ(*s->alpha->value, std::vector<double>(4, 0.5));
  stack.clearDrawStack();
  stack.drawQuad(f, identity, nullptr);
  stack.drawQuad(f, identity, nullptr);
  stack.render(camera);
  // Two quads have eight vertices, but as every alpha is 1 a single value stands for them all.
  EXPECT_EQ(*s->alpha->value, std::vector<double>{1.0});
}

TEST_F(Batching, RenderSetsTheShaderAndCountsOneCallPerNonEmptyItem) {
  scene::display::Graphics canvas;
  GxDrawTarget camera{&canvas, false};
  GxFrame* f = frameOf(4, 4);
  GxGraphic* g = f->parent;
  ColorTransform tinted(1, 0.5, 1, 0.5);
  stack.drawQuad(f, identity, &tinted);
  stack.startQuadBatch(frameOf(2, 2)->parent, false);  // stays empty
  // The counter is class-wide and keeps counting across tests, so it is zeroed right before the
  // render that is measured.
  GxDrawBaseItem::drawCalls = 0;
  stack.render(camera);
  EXPECT_EQ(GxDrawBaseItem::drawCalls, 1);
  EXPECT_FALSE(canvas.empty());
  GxGraphicsShader* s = g->shader;
  EXPECT_EQ(s->bitmap->input, g->get_bitmap());
  // Neither the draw nor the target asks for smoothing, so the nearest pixel is used. The target's
  // flag alone is enough to change this to LINEAR further down.
  EXPECT_EQ(s->bitmap->filter, scene::display::ShaderFilter::NEAREST);
  EXPECT_EQ(*s->alpha->value, (std::vector<double>{0.5, 0.5, 0.5, 0.5}));
  EXPECT_EQ(*s->hasTransform->value, std::vector<bool>{true});
  EXPECT_EQ(*s->hasColorTransform->value, std::vector<bool>{true});
  camera.antialiasing = true;
  // Rendering does not clear the stack, so the same item is drawn again and the count goes from 1
  // to 2.
  stack.render(camera);
  EXPECT_EQ(s->bitmap->filter, scene::display::ShaderFilter::LINEAR);
  EXPECT_EQ(GxDrawBaseItem::drawCalls, 2);

  // Triangle items draw nothing below three indices.
  GxDrawTrianglesItem triangles;
  triangles.graphics = g;
  // Two indices make no whole triangle, so the render leaves the call count at 2 although the item
  // has a graphic.
  triangles.indices = {0, 1};
  triangles.render(camera);
  EXPECT_EQ(GxDrawBaseItem::drawCalls, 2);
  EXPECT_EQ(triangles.get_numTriangles(), 0);
}

TEST_F(Batching, AColourArrayTheBatchLacksIsNeutralNotLeftOverFromAnotherBatch) {
  scene::display::Graphics canvas;
  GxDrawTarget camera{&canvas, false};
  GxFrame* f = frameOf(4, 4);
  GxGraphicsShader* s = f->parent->shader;
  // Fills both lists with values that differ from the neutral 1 and 0, so a leftover can be
  // recognised.
  ColorTransform both(0.5, 0.5, 0.5, 1, 9, 9, 9, 9);
  ColorTransform multiplied(0.5, 1, 1, 1);
  ColorTransform offset(1, 1, 1, 1, 7, 0, 0, 0);
  const struct {
    const char* what;
    const ColorTransform* transform;
    std::vector<double> multipliers, offsets;
  } cases[] = {
      {"only multipliers", &multiplied, {0.5, 1, 1, 1}, {0, 0, 0, 0}},
      {"only offsets", &offset, {1, 1, 1, 1}, {7, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Another batch of the same shader leaves values of its own on it first.
    stack.clearDrawStack();
    stack.drawQuad(f, identity, &both);
    // The second quad makes the leftover lists 32 values long, while the batch under test has 16.
    // A stale list would thus differ in length as well as in content.
    stack.drawQuad(f, identity, &both);
    stack.render(camera);
    stack.clearDrawStack();
    stack.drawQuad(f, identity, c.transform);
    stack.render(camera);
    // Repeats the four channels for each of the four vertices, since the shader is handed values
    // per vertex: 16 numbers in each list.
    std::vector<double> wantM, wantO;
    for (int v = 0; v < 4; ++v) {
      wantM.insert(wantM.end(), c.multipliers.begin(), c.multipliers.end());
      wantO.insert(wantO.end(), c.offsets.begin(), c.offsets.end());
    }
    // Compared whichever list the batch lacks: it must be written in full with 1 for multipliers
    // or 0 for offsets, because the shader keeps what the previous render set.
    EXPECT_EQ(*s->colorMultiplier->value, wantM);
    EXPECT_EQ(*s->colorOffset->value, wantO);
    EXPECT_EQ(*s->hasColorTransform->value, std::vector<bool>{true});
  }
}

TEST_F(Batching, ASpriteSheetFrameDrawsThroughABatch) {
  REQUIRE_GL();
  // A 4 x 1 strip of 8 x 8 tiles, each one colour: red, green, blue, white.
  const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  auto bitmap = std::make_shared<scene::display::BitmapData>(32, 8, true, 0);
  for (int i = 0; i < 4; ++i) bitmap->fillRect({double(i * 8), 0, 8, 8}, colours[i]);
  GxGraphic* g = GxGraphic::createGraphic(bitmap, std::string("strip"));
  GxTileFrames* tiles = GxTileFrames::fromGraphic(g, GxPoint::get(8, 8));
  ASSERT_EQ(tiles->get_numFrames(), 4);

  // No background colour is given, so pixels that nothing covers read back as fully transparent.
  auto stage = std::make_shared<scene::display::Stage>(32, 16, std::nullopt);
  auto canvas = std::make_shared<scene::display::Sprite>();
  stage->addChild(canvas);
  GxDrawTarget camera{&canvas->graphics(), false};

  // Frame 2 (blue) at (4, 4) as it is; frame 1 (green) mirrored at (16, 4) at half alpha, tinted to
  // no green plus a red offset: one batch for the first, one for the second.
  Matrix m;
  // prepareMatrix sets up the frame's own placement, and the translation then moves it on the
  // stage. The matrix is used for both draws, so it has to be prepared anew for the second.
  tiles->frames[2]->prepareMatrix(m);
  m.translate(4, 4);
  stack.drawQuad(tiles->frames[2], m, nullptr);
  tiles->frames[1]->prepareMatrix(m, 0, true);
  m.translate(16, 4);
  ColorTransform t(1, 0, 1, 0.5, 255, 0, 0, 0);
  stack.drawQuad(tiles->frames[1], m, &t);
  // Both frames come from the same graphic, so it is the colour transform of the second draw that
  // splits them.
  EXPECT_EQ(items(), 2);
  GxDrawBaseItem::drawCalls = 0;
  stack.render(camera);
  EXPECT_EQ(GxDrawBaseItem::drawCalls, 2);

  scene::gl::Renderer renderer;
  auto pixels = scene_test::drawStage(*stage, renderer);
  using scene_test::near;
  using scene_test::px;
  // The blue tile covers 4 to 11 in both directions. The pixels at x = 3 and x = 12 show that it
  // is neither shifted nor stretched.
  EXPECT_TRUE(near(px(*pixels, 3, 4), {0, 0, 0, 0}));
  EXPECT_TRUE(near(px(*pixels, 4, 4), {0, 0, 255, 255}));
  EXPECT_TRUE(near(px(*pixels, 11, 11), {0, 0, 255, 255}));
  EXPECT_TRUE(near(px(*pixels, 12, 4), {0, 0, 0, 0}));
  // Green (0, 1, 0) becomes red (1, 0, 0), then half alpha, premultiplied.
  EXPECT_TRUE(near(px(*pixels, 16, 4), {128, 0, 0, 128}));
  // Mirroring must leave the tile on 16 to 23, so its last pixel is coloured and x = 24 is empty.
  // The tile has one colour, so the check concerns its position, not its content.
  EXPECT_TRUE(near(px(*pixels, 23, 11), {128, 0, 0, 128}));
  EXPECT_TRUE(near(px(*pixels, 24, 4), {0, 0, 0, 0}));
}

}  // namespace
