// Whole frames drawn headless and read back, in tile mode and in blit mode.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gx/GxSprite.h"
#include "gx/camera_support.h"
#include "gx/graphics/GxGraphic.h"
#include "gx/graphics/frames/GxFrame.h"
#include "gx/graphics/frames/GxFramesCollection.h"
#include "gx/math/GxRect.h"
#include "scene/display/Stage.h"

using camera_test::drawFrame;
using camera_test::solid;
using gx::GxCamera;
using gx::GxG;
using gx::GxSprite;
using scene_test::near;
using scene_test::px;
using scene_test::Rgba;

namespace {

class RenderTest : public camera_test::EngineTest, public ::testing::WithParamInterface<bool> {
 protected:
  RenderTest() { tileMode = GetParam(); }
  void SetUp() override {
    EngineTest::SetUp();
    stage = std::make_shared<scene::display::Stage>(gameWidth, gameHeight, std::nullopt);
  }
  // One camera over the 64 x 48 view, its background 0x203040: the view drawnApart reads.
  void viewOnTheBackground() {
    GxCamera* camera = make(0, 0, 64, 48);
    GxG::cameras->reset(camera);
    camera->bgColor = 0xFF203040;
  }
  std::shared_ptr<scene::display::Stage> stage;
};

std::string modeName(const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tile" : "Blit"; }

// Draws each of two sprites alone on the 64 x 48 view of a camera whose background is 0x203040,
// the first then the second, and says how many pixels of the two pictures differ and how many
// of the second's show something over the background.
struct Apart {
  int differing = 0, shown = 0;
};
Apart drawnApart(scene::display::Stage& stage, GxSprite& first, GxSprite& second) {
  std::shared_ptr<scene::display::BitmapData> drawn[2];
  for (GxSprite* sprite : {&first, &second}) drawn[sprite == &second] = drawFrame(stage, [&] { sprite->draw(); });
  Apart apart;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      apart.differing += !near(px(*drawn[0], x, y), px(*drawn[1], x, y), 1);
      apart.shown += !near(px(*drawn[1], x, y), {0x20, 0x30, 0x40, 255}, 1);
    }
  return apart;
}

// The two sprites, turned or not, smoothed or not, scaled and faded alike, draw the same
// picture, which shows at least `leastShown` pixels.
void expectDrawnAlike(scene::display::Stage& stage, GxSprite& first, GxSprite& second, int leastShown) {
  for (const bool smooth : {false, true})
    for (const double angle : {0.0, 30.0}) {
      for (GxSprite* sprite : {&first, &second}) {
        sprite->set_antialiasing(smooth);
        sprite->set_angle(angle);
        sprite->scale->set(1.5, 1.5);
        sprite->set_alpha(0.75);
      }
      const Apart apart = drawnApart(stage, first, second);
      EXPECT_EQ(apart.differing, 0) << "smooth " << smooth << ", angle " << angle;
      EXPECT_GE(apart.shown, leastShown) << "smooth " << smooth << ", angle " << angle;
    }
}

TEST_P(RenderTest, SpriteTurnedScaledTintedAndFadedThroughAScrolledZoomedCamera) {
  REQUIRE_GL();
  GxCamera* camera = make(0, 0, 64, 48);
  GxG::cameras->reset(camera);
  camera->set_zoom(2);
  camera->bgColor = 0xFF000000;
  camera->scroll->set(10, 5);

  GxSprite sprite(30, 20, solid(4, 4, 0xFFFFFFFF));
  sprite.scale->set(2, 1);
  sprite.set_angle(90);
  sprite.set_color(0xFF8000);
  sprite.set_alpha(0.5);

  // Origin (2, 2) lands on camera-space (22, 17); turned, the 8 x 4 image covers
  // x 20..24 and y 13..21; the view starts at (16, 12) and is shown twice as large.
  auto pixels = drawFrame(*stage, [&] { sprite.draw(); });
  const Rgba tinted{128, 64, 0, 255};
  const Rgba black{0, 0, 0, 255};
  for (auto [x, y] : {std::pair{8, 2}, {15, 2}, {8, 17}, {15, 17}, {12, 10}})
    EXPECT_TRUE(near(px(*pixels, x, y), tinted, 2)) << x << ", " << y;
  for (auto [x, y] : {std::pair{7, 10}, {16, 10}, {12, 1}, {12, 18}, {40, 30}})
    EXPECT_TRUE(near(px(*pixels, x, y), black, 2)) << x << ", " << y;
}

TEST_P(RenderTest, FlashAndFadeCoverTheCamera) {
  REQUIRE_GL();
  GxG::cameras->reset();
  GxCamera* camera = GxG::camera;
  camera->bgColor = 0xFF0000FF;
  GxSprite sprite(0, 0, solid(8, 8, 0xFF00FF00));

  camera->flash(0xFFFFFFFF, 1);
  camera->update(0.5);
  auto pixels = drawFrame(*stage, [&] { sprite.draw(); });
  EXPECT_TRUE(near(px(*pixels, 4, 4), {128, 255, 128, 255}, 2));    // half white over green
  EXPECT_TRUE(near(px(*pixels, 30, 30), {128, 128, 255, 255}, 2));  // half white over blue

  // A colour without an alpha byte counts as opaque; the fade is laid over the flash.
  camera->fade(0x00FF0000, 1);
  camera->update(0.25);  // flash 0.25, fade 0.250001
  pixels = drawFrame(*stage, [&] { sprite.draw(); });
  // Blue, then a quarter of white, then a quarter of red.
  EXPECT_TRUE(near(px(*pixels, 30, 30), {112, 48, 191, 255}, 3));
  camera->update(1);  // the fade is complete and stays
  pixels = drawFrame(*stage, [&] { sprite.draw(); });
  EXPECT_TRUE(near(px(*pixels, 4, 4), {255, 0, 0, 255}, 1));
  EXPECT_TRUE(near(px(*pixels, 63, 47), {255, 0, 0, 255}, 1));
}

TEST_P(RenderTest, StackedCamerasShowTheirBackgrounds) {
  REQUIRE_GL();
  GxG::cameras->reset();
  GxG::camera->bgColor = 0xFFFF0000;
  GxCamera* inset = make(16, 8, 32, 16);
  GxG::cameras->add(inset);
  inset->bgColor = 0x8000FF00;  // half-transparent green over the red one

  // A sprite that fills the second camera's view is clipped to it.
  GxSprite sprite(-8, -8, solid(64, 64, 0xFF0000FF));
  gx::GxCameraList onlyInset{inset};
  sprite._cameras = &onlyInset;

  auto pixels = drawFrame(*stage, [] {});
  EXPECT_TRUE(near(px(*pixels, 2, 2), {255, 0, 0, 255}, 1));
  EXPECT_TRUE(near(px(*pixels, 15, 16), {255, 0, 0, 255}, 1));
  EXPECT_TRUE(near(px(*pixels, 16, 8), {127, 128, 0, 255}, 2));
  EXPECT_TRUE(near(px(*pixels, 47, 23), {127, 128, 0, 255}, 2));
  EXPECT_TRUE(near(px(*pixels, 48, 23), {255, 0, 0, 255}, 1));

  pixels = drawFrame(*stage, [&] { sprite.draw(); });
  EXPECT_TRUE(near(px(*pixels, 16, 8), {0, 0, 255, 255}, 1));
  EXPECT_TRUE(near(px(*pixels, 47, 23), {0, 0, 255, 255}, 1));
  EXPECT_TRUE(near(px(*pixels, 48, 23), {255, 0, 0, 255}, 1));
  EXPECT_TRUE(near(px(*pixels, 16, 24), {255, 0, 0, 255}, 1));
  sprite._cameras = nullptr;
}

TEST_P(RenderTest, AFrameCutToItsPixelsDrawsWhatItsWholeTileDraws) {
  REQUIRE_GL();
  viewOnTheBackground();
  // Two 12 x 12 tiles; the second shows a few pixels, opaque and half transparent, in its middle.
  auto sheet = solid(24, 12, 0);
  const uint32_t colours[] = {0xFFFF0000, 0x80FFFF00, 0xFF00FF00, 0x4000FFFF, 0xFF0000FF, 0xC0FF00FF};
  for (int i = 0; i < 18; ++i) sheet->setPixel32(12 + 4 + i % 3, 3 + i / 3, colours[i % 6]);
  // The same tile as a frame of its box of pixels, with one transparent pixel around it, set at
  // its place in the tile: the way a packed sheet lists its frames.
  auto cut = [](GxSprite& sprite) {
    auto* frames = sprite.get_graphic()->own(std::make_unique<gx::graphics::frames::GxFramesCollection>(
        sprite.get_graphic(), gx::graphics::frames::GxFrameCollectionType::atlas()));
    auto* frame = new gx::graphics::frames::GxFrame(sprite.get_graphic());
    frame->set_frame(gx::math::GxRect::get(12 + 3, 2, 5, 8));
    frame->sourceSize->set(12, 12);
    frame->offset->set(3, 2);
    frames->pushFrame(frame);
    sprite.set_frames(frames);
  };
  // Both kept while the test runs: the sheet goes with the last sprite that shows it.
  GxSprite grid(20.37, 13.61), packed(20.37, 13.61);
  grid.loadGraphic(sheet, true, 12, 12);
  grid.animation->set_frameIndex(1);
  packed.loadGraphic(sheet);
  cut(packed);
  expectDrawnAlike(*stage, grid, packed, 18);
}

// A frame in pieces, the way a packed sheet of the life displays lists it: two pieces of a 12 x 12
// tile of the same width that touch edge to edge, corner at corner (what the tile shows runs across
// their edge), each stored on another picture with the tile's pixels one pixel around it and other
// colours past that. Drawn, it shows what the whole tile shows, turned by 30 degrees, scaled, faded
// and smoothed, and clipped; painted (the blit mode), too. (Pieces of other widths, whose corners
// lie inside each other's edges, are drawn turned in the parts their seams cut them into: the test
// of a life display's frame in tests/game draws them.)
TEST_P(RenderTest, AFrameInPiecesDrawsWhatItsWholeTileDraws) {
  REQUIRE_GL();
  viewOnTheBackground();
  // The tile (the second of two): rows 3 to 5 and rows 6 to 9 show pixels of several colours.
  auto sheet = solid(24, 12, 0);
  const uint32_t colours[] = {0xFFFF0000, 0x80FFFF00, 0xFF00FF00, 0x4000FFFF, 0xFF0000FF, 0xC0FF00FF, 0xFFFFFFFF};
  for (int y = 3; y < 10; ++y)
    for (int x = 3 + (y > 5); x < 9 + (y > 5); ++x) sheet->setPixel32(12 + x, y, colours[(x + 2 * y) % 7]);
  // The pieces, in the tile: x, y, width, height, which hold every shown pixel and each pixel
  // beside one; each is put on the picture at its place with the apron, and the picture is opaque
  // grey elsewhere.
  struct Piece {
    int x, y, w, h, atX, atY;
  };
  const Piece pieces[] = {{2, 2, 9, 4, 21, 12}, {2, 6, 9, 5, 2, 2}};
  auto atlas = solid(40, 20, 0xFF808080);
  for (const Piece& p : pieces)
    for (int y = -1; y <= p.h; ++y)
      for (int x = -1; x <= p.w; ++x) atlas->setPixel32(p.atX + x, p.atY + y, sheet->getPixel32(12 + p.x + x, p.y + y));
  GxSprite grid(20.37, 13.61), inPieces(20.37, 13.61);
  grid.loadGraphic(sheet, true, 12, 12);
  grid.animation->set_frameIndex(1);
  inPieces.loadGraphic(atlas);
  gx::graphics::GxGraphic* graphic = inPieces.get_graphic();
  auto* frames = graphic->own(std::make_unique<gx::graphics::frames::GxFramesCollection>(
      graphic, gx::graphics::frames::GxFrameCollectionType::atlas()));
  auto* frame = new gx::graphics::frames::GxFrame(graphic);
  frame->sourceSize->set(12, 12);
  std::vector<gx::graphics::frames::GxFramePiece> listed;
  for (const Piece& p : pieces)
    listed.push_back({std::int16_t(p.atX), std::int16_t(p.atY), std::int16_t(p.w), std::int16_t(p.h), std::int16_t(p.x),
                      std::int16_t(p.y)});
  frames->setPieces(frames->pushFrame(frame), listed);
  inPieces.set_frames(frames);
  expectDrawnAlike(*stage, grid, inPieces, 45);
  // Clipped, across both pieces and inside the second alone: what the tile shows clipped.
  for (const double clipY : {4.0, 7.0}) {
    for (GxSprite* sprite : {&grid, &inPieces}) sprite->set_clipRect(gx::math::GxRect::get(3, clipY, 6, 3));
    const Apart apart = drawnApart(*stage, grid, inPieces);
    for (GxSprite* sprite : {&grid, &inPieces}) sprite->set_clipRect(nullptr);
    EXPECT_EQ(apart.differing, 0) << "clip from row " << clipY;
    EXPECT_GE(apart.shown, 12) << "clip from row " << clipY;
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, RenderTest, ::testing::Values(true, false), modeName);

// The same scene in both modes: a background, an opaque sprite, a flipped,
// tinted, half-transparent sprite over it, and a flash.
class ModeComparisonTest : public camera_test::EngineTest {
 protected:
  std::shared_ptr<scene::display::BitmapData> drawScene(bool tile) {
    gx::graphics::GxRenderMode::tile = tile;
    auto stage = std::make_shared<scene::display::Stage>(gameWidth, gameHeight, std::nullopt);
    GxG::cameras->reset();
    GxG::camera->bgColor = 0xFF203040;
    GxG::camera->scroll->set(3, 2);

    auto gradient = std::make_shared<scene::display::BitmapData>(16, 8, true, 0);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) gradient->setPixel32(x, y, 0xFF000000u | uint32_t(x * 16) << 16 | uint32_t(y * 32));
    GxSprite plain(10, 10, gradient);
    GxSprite tinted(18, 14, gradient);
    tinted.flipX = true;
    tinted.set_color(0x80FF80);
    tinted.set_alpha(0.6);
    GxG::camera->flash(0xFFFFFF00, 1);
    GxG::camera->update(0.8);
    auto pixels = drawFrame(*stage, [&] {
      plain.draw();
      tinted.draw();
    });
    GxG::cameras->remove(GxG::camera);
    GxG::camera = nullptr;
    return pixels;
  }
};

TEST_F(ModeComparisonTest, BlitAndTileModesAgree) {
  REQUIRE_GL();
  auto tile = drawScene(true);
  auto blit = drawScene(false);
  int worst = 0;
  for (int y = 0; y < gameHeight; ++y) {
    for (int x = 0; x < gameWidth; ++x) {
      const Rgba a = px(*tile, x, y);
      const Rgba b = px(*blit, x, y);
      const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
      worst = std::max(worst, d);
      ASSERT_LE(d, 3) << "at " << x << ", " << y;
    }
  }
  // The scene is not empty: the tinted sprite shows.
  EXPECT_FALSE(near(px(*tile, 20, 14), px(*tile, 1, 1), 10));
}

}  // namespace
