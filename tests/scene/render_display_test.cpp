/*
 * Draws small display trees through the OpenGL renderer and compares single pixels of the
 * read-back frame with expected colours. A test builds a Stage with a background, adds sprites or
 * bitmaps, calls drawStage and probes points on either side of an edge. Some tests also read the
 * renderer's counters for draw calls, uploads, compiles and rasterised fragments, to prove that
 * work was left out and not just that the picture is right. The upload and compile counts are
 * static, thus shared by all renderers, so they are compared with values taken earlier.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "render_support.h"
#include "scene/display/Sprite.h"
#include "scene/display/Stage.h"

using namespace scene::display;
using scene_test::near;
using scene_test::px;
using scene_test::Rgba;

namespace {

// The rectangle's place goes into the drawing, so the sprite itself stays at (0, 0) and callers
// can still move it. The alpha belongs to the fill and not to the sprite; the test of fills
// without opacity needs the two apart.
std::shared_ptr<Sprite> filled(uint32_t color, double x, double y, double w, double h, double alpha = 1) {
  auto s = std::make_shared<Sprite>();
  s->graphics().beginFill(color, alpha);
  s->graphics().drawRect(x, y, w, h);
  s->graphics().endFill();
  return s;
}

}  // namespace

TEST(RenderDisplay, BackgroundAndScrollRectClip) {
  REQUIRE_GL();
  auto stage = std::make_shared<Stage>(64, 64, 0x102030);
  auto holder = std::make_shared<Sprite>();
  holder->set_x(10);
  holder->set_y(20);
  // Shows the part (5, 5)..(25, 15) of its content at its own origin.
  holder->set_scrollRect(scene::geom::Rectangle(5, 5, 20, 10));
  // The content reaches past the clip on all four sides, so a missing clip would show red in the
  // probes around it. The marker tests the offset: it lands on (10, 20) only if the content is
  // shifted by (-5, -5).
  auto content = filled(0xFF0000, 0, 0, 64, 64);
  auto marker = filled(0x00FF00, 5, 5, 2, 2);
  holder->addChild(content);
  holder->addChild(marker);
  stage->addChild(holder);
  scene::gl::Renderer renderer;
  auto frame = scene_test::drawStage(*stage, renderer);
  const Rgba bg{0x10, 0x20, 0x30, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255};
  // The clip covers x 10 to 30 and y 20 to 30 of the stage, upper ends excluded, so (29, 29) is
  // the last red pixel. Pixel (12, 22) shows the content's (7, 7), the first point past the 2 x 2
  // marker.
  struct Probe {
    int x, y;
    Rgba want;
  } probes[] = {
      {10, 20, green}, {11, 21, green},  // the content's (5, 5) lands on the holder's origin
      {12, 22, red},   {29, 29, red},    // inside the clip
      {30, 25, bg},    {20, 30, bg},     // right of and below the clip
      {9, 25, bg},     {15, 19, bg},     // left of and above it
      {0, 0, bg},      {63, 63, bg},
  };
  for (auto& p : probes) EXPECT_TRUE(near(px(*frame, p.x, p.y), p.want)) << p.x << "," << p.y;

  // Nested clips intersect.
  auto inner = std::make_shared<Sprite>();
  // Alone this clip would show stage x 10 to 14 and y 20 to 120. The holder's clip ends it at y
  // 30, which makes (12, 30) background, while (14, 25) lies beyond the inner clip yet inside the
  // outer one and stays red.
  inner->set_scrollRect(scene::geom::Rectangle(0, 0, 4, 100));
  inner->set_x(5);  // the holder's visible origin
  inner->set_y(5);
  inner->addChild(filled(0x0000FF, 0, 0, 100, 100));
  holder->addChild(inner);
  frame = scene_test::drawStage(*stage, renderer);
  EXPECT_TRUE(near(px(*frame, 12, 29), {0, 0, 255, 255}));
  EXPECT_TRUE(near(px(*frame, 12, 30), bg));
  EXPECT_TRUE(near(px(*frame, 14, 25), red));
}

TEST(RenderDisplay, ConvexAndConcaveFills) {
  REQUIRE_GL();
  auto stage = std::make_shared<Stage>(100, 100, 0x000000);
  auto shape = std::make_shared<Sprite>();
  auto& g = shape->graphics();
  // The logo's centre diamond (convex).
  g.beginFill(0x00B922);
  g.moveTo(50, 13);
  for (auto [x, y] : {std::pair{51, 13}, {87, 50}, {87, 51}, {51, 87}, {50, 87}, {13, 51}, {13, 50}, {50, 13}})
    g.lineTo(x, y);
  g.endFill();
  // An L shape (concave) in the top-left corner.
  g.beginFill(0xFFFFFF);
  // The inward corner at (4, 4) makes this concave: (7, 7) is inside the bounding box but outside
  // the shape and must stay black.
  g.moveTo(0, 0);
  g.lineTo(10, 0);
  g.lineTo(10, 4);
  g.lineTo(4, 4);
  g.lineTo(4, 10);
  g.lineTo(0, 10);
  g.endFill();
  g.beginFill(0xFF0000);
  // Pixel (90, 85) has its centre 4.5 above the circle's and 0.5 beside it, within the radius of
  // 6; the centre of (85, 85) is 4.5 away on both axes, about 6.4 in all, and stays black.
  g.drawCircle(90, 90, 6);
  g.endFill();
  stage->addChild(shape);
  EXPECT_EQ(shape->getBounds(nullptr), scene::geom::Rectangle(0, 0, 96, 96));
  scene::gl::Renderer renderer;
  auto frame = scene_test::drawStage(*stage, renderer);
  const Rgba green{0, 0xB9, 0x22, 255}, white{255, 255, 255, 255}, red{255, 0, 0, 255}, black{0, 0, 0, 255};
  struct Probe {
    int x, y;
    Rgba want;
  } probes[] = {
      {50, 50, green}, {20, 50, green}, {50, 20, green}, {80, 50, green},
      {20, 20, black}, {80, 80, black}, {30, 75, black},                 // outside the diamond's sides
      {2, 2, white},   {8, 2, white},   {2, 8, white},   {7, 7, black},  // the notch of the L
      {90, 90, red},   {90, 85, red},   {85, 85, black},
  };
  for (auto& p : probes) EXPECT_TRUE(near(px(*frame, p.x, p.y), p.want)) << p.x << "," << p.y;
}

TEST(RenderDisplay, AlphaAndColourTransformsCombineDownTheTree) {
  REQUIRE_GL();
  auto stage = std::make_shared<Stage>(40, 10, 0x000000);
  scene::gl::Renderer renderer;
  auto bitmap = std::make_shared<BitmapData>(4, 4, true, 0xFFFFFFFF);
  // Parent alpha, child alpha and the child's transform combine over black, so 0.5 x 0.5 of white
  // gives 255 / 4, about 64. The transform lists four multipliers, then four offsets, in the order
  // red, green, blue, alpha: {0, 0, 0, 1, 255, 0, 0, 0} wipes out the white and adds full red.
  struct Case {
    double parentAlpha, alpha;
    scene::geom::ColorTransform ct;
    bool fill;  // a colour fill instead of a bitmap
    Rgba want;
  } cases[] = {
      {1, 0.5, {}, false, {128, 128, 128, 255}},           {0.5, 0.5, {}, false, {64, 64, 64, 255}},
      {1, 1, {1, 0, 0.5, 1}, false, {255, 0, 128, 255}},   {1, 1, {0, 0, 0, 1, 255, 0, 0, 0}, false, {255, 0, 0, 255}},
      {1, 1, {1, 1, 1, 0.5}, false, {128, 128, 128, 255}}, {1, 0.5, {1, 0, 0, 1}, true, {128, 0, 0, 255}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto parent = std::make_shared<Sprite>();
    parent->set_alpha(cases[i].parentAlpha);
    // Gives each case its own strip, 4 pixels drawn and 2 left bare, so the probe at i x 6 + 2
    // hits the middle of its own square.
    parent->set_x(double(i) * 6);
    std::shared_ptr<DisplayObject> child;
    if (cases[i].fill)
      child = filled(0xFFFFFF, 0, 0, 4, 4);
    else
      child = std::make_shared<Bitmap>(bitmap);
    child->set_alpha(cases[i].alpha);
    child->set_colorTransform(cases[i].ct);
    parent->addChild(child);
    stage->addChild(parent);
  }
  auto frame = scene_test::drawStage(*stage, renderer);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_TRUE(near(px(*frame, int(i) * 6 + 2, 2), cases[i].want)) << "case " << i;
  // Invisible objects are not drawn; a parent's colour transform reaches its children.
  stage->removeChildren();
  auto hidden = filled(0xFFFFFF, 0, 0, 4, 4);
  hidden->set_visible(false);
  auto tinted = std::make_shared<Sprite>();
  scene::geom::ColorTransform noGreen(1, 0, 1, 1);
  tinted->set_colorTransform(noGreen);
  auto inside = std::make_shared<Bitmap>(bitmap);
  inside->set_x(10);
  tinted->addChild(inside);
  stage->addChild(hidden);
  stage->addChild(tinted);
  frame = scene_test::drawStage(*stage, renderer);
  EXPECT_TRUE(near(px(*frame, 2, 2), {0, 0, 0, 255}));
  EXPECT_TRUE(near(px(*frame, 12, 2), {255, 0, 255, 255}));
}

TEST(RenderDisplay, AFillWithNoOpacityLeftCostsNoDrawCall) {
  REQUIRE_GL();
  auto stage = std::make_shared<Stage>(20, 10, 0x204060);
  scene::gl::Renderer renderer;
  auto clear = filled(0xFFFFFF, 0, 0, 20, 10, 0);
  auto faded = filled(0xFFFFFF, 0, 0, 20, 10);
  faded->set_alpha(0);
  stage->addChild(clear);
  stage->addChild(faded);
  // Only the fill with alpha 0 changes its mode; a mode other than NORMAL must not bring back a
  // draw for a source with no opacity. The tolerance of 0 asks for the exact background.
  for (BlendMode mode : {BlendMode::NORMAL, BlendMode::SCREEN, BlendMode::OVERLAY}) {
    clear->set_blendMode(mode);
    auto frame = scene_test::drawStage(*stage, renderer);
    EXPECT_EQ(renderer.drawCalls(), 0);
    EXPECT_TRUE(near(px(*frame, 10, 5), {0x20, 0x40, 0x60, 255}, 0));
  }
  // A colour transform's alpha offset gives the clear fill opacity again (covering the frame, it
  // is the frame's clear rather than a draw).
  clear->set_blendMode(BlendMode::NORMAL);
  // Alpha becomes 0 x 1 + 255. The red, green and blue offsets are 0, so the white has to come
  // from the fill's own colour, which must not be lost through its alpha of 0.
  clear->set_colorTransform({1, 1, 1, 1, 0, 0, 0, 255});
  auto frame = scene_test::drawStage(*stage, renderer);
  EXPECT_TRUE(near(px(*frame, 10, 5), {255, 255, 255, 255}));
}

TEST(RenderDisplay, ScreenBlendLightensAndOverlayFollowsTheBackdrop) {
  REQUIRE_GL();
  auto stage = std::make_shared<Stage>(20, 10, 0x808080);
  auto normal = filled(0x808080, 0, 0, 5, 5);
  auto screen = filled(0x808080, 10, 0, 5, 5);
  screen->set_blendMode(BlendMode::SCREEN);
  auto dark = filled(0x000000, 15, 0, 5, 5);
  dark->set_blendMode(BlendMode::SCREEN);
  stage->addChild(normal);
  stage->addChild(screen);
  stage->addChild(dark);
  scene::gl::Renderer renderer;
  auto frame = scene_test::drawStage(*stage, renderer);
  EXPECT_TRUE(near(px(*frame, 2, 2), {128, 128, 128, 255}));
  // 1 - (1 - 0.5) (1 - 0.5) = 0.75
  EXPECT_TRUE(near(px(*frame, 12, 2), {192, 192, 192, 255}, 2));
  // Black leaves the colour below unchanged.
  EXPECT_TRUE(near(px(*frame, 17, 2), {128, 128, 128, 255}));

  // Overlay: dark backdrop multiplied (2 s d), light backdrop screened (1 - 2 (1 - s)(1 - d)).
  auto over = std::make_shared<Stage>(30, 10, 0x000000);
  over->addChild(filled(0x404040, 0, 0, 10, 10));
  over->addChild(filled(0xC0C0C0, 10, 0, 10, 10));
  over->addChild(filled(0x404040, 20, 0, 10, 10));
  auto white = filled(0xFFFFFF, 0, 0, 10, 5);
  white->set_blendMode(BlendMode::OVERLAY);
  auto black = filled(0x000000, 10, 0, 10, 5);
  black->set_blendMode(BlendMode::OVERLAY);
  auto halfWhite = filled(0xFFFFFF, 20, 0, 10, 5, 0.5);
  halfWhite->set_blendMode(BlendMode::OVERLAY);
  over->addChild(white);
  over->addChild(black);
  over->addChild(halfWhite);
  frame = scene_test::drawStage(*over, renderer);
  EXPECT_TRUE(near(px(*frame, 5, 2), {128, 128, 128, 255}, 2));   // 2 x 1 x 0.25
  // 0xC0 is 192, a little over three quarters of 255, so the light side gives 255 - 2 x 63 = 129
  // where the dark side gives 2 x 64 = 128.
  EXPECT_TRUE(near(px(*frame, 15, 2), {129, 129, 129, 255}, 2));  // 1 - 2 x 1 x 0.25
  EXPECT_TRUE(near(px(*frame, 25, 2), {96, 96, 96, 255}, 2));     // halfway between 64 and 128
  EXPECT_TRUE(near(px(*frame, 5, 7), {64, 64, 64, 255}));         // below the overlay: untouched
  EXPECT_TRUE(near(px(*frame, 15, 7), {192, 192, 192, 255}));
}

TEST(RenderDisplay, BitmapFillTrianglesAndLines) {
  REQUIRE_GL();
  auto stage = std::make_shared<Stage>(32, 32, 0x000000);
  auto tex = std::make_shared<BitmapData>(2, 1, true, 0);
  tex->setPixel32(0, 0, 0xFFFF0000);
  tex->setPixel32(1, 0, 0xFF0000FF);
  auto s = std::make_shared<Sprite>();
  auto& g = s->graphics();
  g.beginBitmapFill(tex, nullptr, false, false);
  // A 16 x 16 square from two triangles showing the whole texture: red left, blue right.
  std::vector<double> v{0, 0, 16, 0, 0, 16, 16, 16};
  // The triangles share the diagonal between vertices 1 and 2. Texture coordinates pair with
  // vertices by index, so the two texels stretch to 8 units each and meet at x = 8; the probes at
  // 4 and 12 sit in the middle of either half.
  std::vector<int> idx{0, 1, 2, 1, 3, 2};
  std::vector<double> uv{0, 0, 1, 0, 0, 1, 1, 1};
  g.drawTriangles(v, &idx, &uv);
  g.endFill();
  // A width of 2 centred on x = 20 covers 19 to 21, so pixel 20 is green and pixel 23 is past the
  // line.
  g.lineStyle(2, 0x00FF00);
  g.moveTo(20, 0);
  g.lineTo(20, 30);
  stage->addChild(s);
  scene::gl::Renderer renderer;
  auto frame = scene_test::drawStage(*stage, renderer);
  EXPECT_TRUE(near(px(*frame, 4, 8), {255, 0, 0, 255}));
  EXPECT_TRUE(near(px(*frame, 12, 8), {0, 0, 255, 255}));
  EXPECT_TRUE(near(px(*frame, 20, 15), {0, 255, 0, 255}));
  EXPECT_TRUE(near(px(*frame, 23, 15), {0, 0, 0, 255}));
}

// A red top half over a blue bottom half, decoded anew from its source when its pixels are read
// again; `decodes` counts the decodes.
std::shared_ptr<BitmapData> halvesImage(int width, int height, int* decodes) {
  // Copies the pointer into the source, so the caller's counter has to outlive the image's last
  // decode.
  return BitmapData::fromSource(width, height, [=] {
    ++*decodes;
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        premultiply(y < height / 2 ? 0xFFFF0000 : 0xFF0000FF, &rgba[(size_t(y) * width + x) * 4]);
    return rgba;
  });
}

TEST(RenderDisplay, LargeTextureOfAnImageStaysWhenNotDrawnAndItsPixelsGo) {
  REQUIRE_GL();
  using scene::gl::Renderer;
  const int width = 1024, height = 512;
  int decodes = 0;
  auto image = halvesImage(width, height, &decodes);
  auto stage = std::make_shared<Stage>(64, 64, 0x000000);
  auto shown = std::make_shared<Bitmap>(image);
  // The division has to be floating-point: 64 / 1024 in integers would be 0 and hide the image.
  // The 1024 x 512 picture is squeezed onto the 64 x 64 stage, so row 16 falls in its red half and
  // row 48 in its blue one.
  shown->set_scaleX(64.0 / width);
  shown->set_scaleY(64.0 / height);
  stage->addChild(shown);
  Renderer renderer;
  auto frame = scene_test::drawStage(*stage, renderer);
  EXPECT_TRUE(near(px(*frame, 32, 16), {255, 0, 0, 255}));
  EXPECT_TRUE(near(px(*frame, 32, 48), {0, 0, 255, 255}));
  // With its pixels released, the image can only be read by decoding it again, so a count that
  // stays at 1 shows that the texture alone served the later frames.
  EXPECT_EQ(decodes, 1);
  EXPECT_TRUE(image->pixelsReleased());

  // Not drawn for a long while (a stage's minutes), then drawn again: the texture stayed, nothing
  // was decoded, uploaded or deleted meanwhile, and the picture is the same.
  const unsigned texture = image->textureName;
  shown->set_visible(false);
  for (int f = 0; f < 3600; ++f) stage->render(renderer);
  // Read after the idle frames, so these two cover the redraw; the texture name, read before them,
  // covers the idle stretch.
  const long uploads = Renderer::uploadCount(), deletions = Renderer::textureDeletionCount();
  shown->set_visible(true);
  frame = scene_test::drawStage(*stage, renderer);
  EXPECT_TRUE(near(px(*frame, 32, 16), {255, 0, 0, 255}));
  EXPECT_TRUE(near(px(*frame, 32, 48), {0, 0, 255, 255}));
  EXPECT_EQ(decodes, 1);
  EXPECT_EQ(image->textureName, texture);
  EXPECT_EQ(Renderer::uploadCount(), uploads);
  EXPECT_EQ(Renderer::textureDeletionCount(), deletions);
}

TEST(RenderDisplay, PreparedBitmapsAreUploadedBeforeTheyAreDrawnWithoutShowing) {
  REQUIRE_GL();
  using scene::gl::Renderer;
  auto stage = std::make_shared<Stage>(64, 64, 0x102030);
  auto drawing = std::make_unique<Renderer>();
  Renderer& renderer = *drawing;
  scene_test::drawStage(*stage, renderer);  // a renderer draws: preparations are taken
  // Each image's top-left texel is transparent, as on the game's sheets; one too large to share a
  // frame with the other.
  struct Image {
    int width, height;
    int decodes = 0;
    std::shared_ptr<BitmapData> bitmap;
  };
  // The smallest side whose square, at 4 bytes a pixel, exceeds the frame's share. With a share of
  // 400 bytes it would be sqrt(100) + 1 = 11, and 11 x 11 x 4 = 484.
  const int large = int(std::sqrt(double(Renderer::PREPARE_BYTES_PER_FRAME) / 4)) + 1;
  Image images[] = {{16, 8, 0, nullptr}, {large, large, 0, nullptr}, {8, 8, 0, nullptr}};
  for (Image& i : images) {
    Image* self = &i;
    i.bitmap = BitmapData::fromSource(i.width, i.height, [self] {
      ++self->decodes;
      std::vector<uint8_t> rgba(size_t(self->width) * self->height * 4, 0xFF);
      std::fill_n(rgba.begin(), 4, 0);
      return rgba;
    });
    Renderer::prepare(i.bitmap);
  }
  Renderer::prepare(images[0].bitmap);  // asked twice: the second costs nothing
  // The repeated request has its own place in the queue: three images and one repeat. After the
  // first frame images[2] and the repeat are left, hence 2.
  EXPECT_EQ(Renderer::pendingPreparations(), 4u);
  const long compiles = Renderer::compileCount();

  // The first frame takes the small one and the large one, which fills the frame's share; the
  // next the rest. The frames show only the stage's background.
  auto frame = scene_test::drawStage(*stage, renderer);
  EXPECT_EQ(Renderer::pendingPreparations(), 2u);
  EXPECT_NE(images[1].bitmap->textureName, 0u);
  EXPECT_EQ(images[2].bitmap->textureName, 0u);
  EXPECT_TRUE(near(px(*frame, 32, 32), {16, 32, 48, 255}));
  frame = scene_test::drawStage(*stage, renderer);
  EXPECT_EQ(Renderer::pendingPreparations(), 0u);
  EXPECT_TRUE(near(px(*frame, 32, 32), {16, 32, 48, 255}));
  for (Image& i : images) {
    EXPECT_NE(i.bitmap->textureName, 0u) << i.width;
    EXPECT_EQ(i.decodes, 1) << i.width;
    EXPECT_TRUE(i.bitmap->pixelsReleased()) << i.width;
  }

  // Drawn now, smoothed or not, at full or partial opacity: nothing is decoded, uploaded or
  // compiled.
  const long uploads = Renderer::uploadCount(), compiled = Renderer::compileCount();
  EXPECT_GE(compiled, compiles);
  for (const Image& i : images) {
    for (const double alpha : {1.0, 0.5}) {
      for (const bool smooth : {false, true}) {
        auto shown = std::make_shared<Bitmap>(i.bitmap, smooth);
        shown->set_alpha(alpha);
        stage->addChild(shown);
        stage->render(renderer);
        stage->removeChild(shown.get());
      }
    }
  }
  EXPECT_EQ(Renderer::uploadCount(), uploads);
  EXPECT_EQ(Renderer::compileCount(), compiled);
  for (const Image& i : images) EXPECT_EQ(i.decodes, 1) << i.width;

  // A renderer that goes takes what was asked with it; without one drawing, nothing is asked.
  Renderer::prepare(images[0].bitmap);
  EXPECT_EQ(Renderer::pendingPreparations(), 1u);
  // The reference `renderer` must not be used after this; the calls below are static and do not
  // need it.
  drawing.reset();
  EXPECT_EQ(Renderer::pendingPreparations(), 0u);
  Renderer::prepare(images[0].bitmap);
  EXPECT_EQ(Renderer::pendingPreparations(), 0u);
}

TEST(RenderDisplay, WhatALaterOpaqueRectangleDrawsOverIsNotDrawn) {
  REQUIRE_GL();
  using scene::gl::Renderer;
  const Rgba bg{0x10, 0x20, 0x30, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255};
  auto opaqueGreen = std::make_shared<BitmapData>(16, 16, false, 0xFF00FF00);
  auto holed = std::make_shared<BitmapData>(16, 16, true, 0xFF00FF00);
  holed->setPixel32(15, 15, 0);
  // What may be left out: a red bitmap of the given place and size (a fill before a fill would
  // join it in one draw).
  auto red1 = std::make_shared<BitmapData>(1, 1, true, 0xFFFF0000);
  // Returns a factory, so the object is made when the case runs. The image is 1 x 1, which makes
  // the scale equal to the size in pixels; both lambdas hold copies, so the factory stays valid
  // after this call's arguments are gone.
  auto under = [red1](double x, double y, double w, double h, double alpha = 1) {
    return [=]() -> std::shared_ptr<DisplayObject> {
      auto b = std::make_shared<Bitmap>(red1);
      b->set_x(x);
      b->set_y(y);
      b->set_scaleX(w);
      b->set_scaleY(h);
      b->set_alpha(alpha);
      return b;
    };
  };
  // Its bounds are the whole 32 x 32 stage, but a point with x + y below 16 is outside it, so the
  // bitmap from (2, 2) to (6, 6) stays visible.
  auto diamond = [] {
    auto s = std::make_shared<Sprite>();
    s->graphics().beginFill(0x00FF00);
    s->graphics().moveTo(16, 0);
    for (auto [x, y] : {std::pair{32, 16}, {16, 32}, {0, 16}, {16, 0}}) s->graphics().lineTo(x, y);
    s->graphics().endFill();
    return std::shared_ptr<DisplayObject>(s);
  };
  struct Probe {
    int x, y;
    Rgba want;
  };
  // `hidden` says whether adding the lower object must leave the frame's fragment count as it was
  // with the cover alone. In the first case a drawn 8 x 8 bitmap would add 64 fragments. The
  // probes are checked either way, since leaving something out may not change the picture.
  struct Case {
    const char* what;
    std::function<std::shared_ptr<DisplayObject>()> under, cover;
    bool hidden;
    std::vector<Probe> probes;
  } cases[] = {
      {"an opaque fill over a bitmap",
       under(4, 4, 8, 8),
       [] { return filled(0x00FF00, 0, 0, 16, 16); },
       true,
       {{8, 8, green}, {20, 20, bg}}},
      {"the same edges",
       under(4, 4, 8, 8, 0.5),
       [] { return filled(0x00FF00, 4, 4, 8, 8); },
       true,
       {{4, 4, green}, {11, 11, green}, {12, 12, bg}}},
      {"an opaque bitmap over another",
       under(2, 2, 12, 12),
       [&] { return std::make_shared<Bitmap>(opaqueGreen); },
       true,
       {{8, 8, green}, {15, 15, green}}},
      {"a bitmap reaching past the cover",
       under(4, 4, 20, 8),
       [] { return filled(0x00FF00, 0, 0, 16, 16); },
       false,
       {{8, 8, green}, {17, 8, red}}},
      {"a cover whose edge misses a pixel's centre",
       under(0, 0, 8, 8),
       [&] {
         auto b = std::make_shared<Bitmap>(opaqueGreen);
         // The cover spans x 0.6 to 16.6. Pixel 0 has its centre at 0.5 and is missed, pixel 1 at
         // 1.5 is hit, so the red below is needed for column 0.
         b->set_x(0.6);
         return b;
       },
       false,
       {{0, 4, red}, {1, 4, green}}},
      {"a translucent cover",
       under(4, 4, 8, 8),
       [] { return filled(0x00FF00, 0, 0, 16, 16, 0.5); },
       false,
       {{8, 8, {128, 128, 0, 255}}}},
      {"a bitmap with a transparent pixel",
       under(4, 4, 12, 12),
       [&] { return std::make_shared<Bitmap>(holed); },
       false,
       {{8, 8, green}, {15, 15, red}}},
      {"a diamond whose bounds hold the bitmap", under(2, 2, 4, 4), diamond, false, {{3, 3, red}, {16, 16, green}}},
      {"a cover clipped by its parent",
       under(4, 4, 8, 8),
       [] {
         auto holder = std::make_shared<Sprite>();
         holder->set_scrollRect(scene::geom::Rectangle(0, 0, 8, 8));
         holder->addChild(filled(0x00FF00, 0, 0, 16, 16));
         return holder;
       },
       false,
       {{6, 6, green}, {10, 10, red}}},
  };
  for (const Case& c : cases) {
    auto stage = std::make_shared<Stage>(32, 32, 0x102030);
    Renderer renderer;
    renderer.setCountCoverage(true);
    stage->addChild(c.cover());
    stage->render(renderer);  // uploads the bitmap: whether it is opaque is known from now on
    stage->render(renderer);
    const long coverAlone = renderer.coverage().fragments;
    // Index 0 puts it below the cover. Two frames follow again, so that the count comes from one
    // in which the bitmap is already uploaded.
    stage->addChildAt(c.under(), 0);
    auto frame = scene_test::drawStage(*stage, renderer);
    frame = scene_test::drawStage(*stage, renderer);
    EXPECT_EQ(renderer.coverage().fragments == coverAlone, c.hidden) << c.what;
    for (const Probe& p : c.probes)
      EXPECT_TRUE(near(px(*frame, p.x, p.y), p.want)) << c.what << " " << p.x << "," << p.y;
  }

  // Drawn after the cover, a fill shows; a bitmap made ready under a cover is still uploaded.
  auto stage = std::make_shared<Stage>(32, 32, 0x102030);
  Renderer renderer;
  stage->addChild(filled(0x00FF00, 0, 0, 32, 32));
  stage->addChild(filled(0xFF0000, 4, 4, 4, 4));
  auto frame = scene_test::drawStage(*stage, renderer);
  EXPECT_TRUE(near(px(*frame, 5, 5), red));
  auto waiting = std::make_shared<BitmapData>(4, 4, true, 0xFF0000FF);
  // This bitmap is not added to the stage: its texture name shows that the frame took the request,
  // and the green probe that nothing of it was drawn.
  Renderer::prepare(waiting);
  frame = scene_test::drawStage(*stage, renderer);
  EXPECT_NE(waiting->textureName, 0u);
  EXPECT_EQ(Renderer::pendingPreparations(), 0u);
  EXPECT_TRUE(near(px(*frame, 16, 16), green));
}

TEST(RenderDisplay, AFirstRectangleOfOneColourIsTheClearWhereOpaqueRectanglesCoverTheRest) {
  REQUIRE_GL();
  using scene::gl::Renderer;
  const Rgba bg{0x10, 0x20, 0x30, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
  auto opaqueBlue = std::make_shared<BitmapData>(1, 1, false, 0xFF0000FF);
  auto bitmap = [&](double x, double y, double w, double h) {
    auto b = std::make_shared<Bitmap>(opaqueBlue);
    b->set_x(x);
    b->set_y(y);
    b->set_scaleX(w);
    b->set_scaleY(h);
    return std::shared_ptr<DisplayObject>(b);
  };
  auto fill = [](uint32_t color, double x, double y, double w, double h, double alpha = 1) {
    return std::shared_ptr<DisplayObject>(filled(color, x, y, w, h, alpha));
  };
  struct Probe {
    int x, y;
    Rgba want;
  };
  // The 32 x 32 stage has 1024 pixels. Two halves cost 512, since the first is the clear; a
  // translucent 16 x 16 fill on top makes it 512 + 256 = 768. If the second fill is one row short,
  // the first must be drawn as well: 512 + 480 = 992, and row 31 keeps the background.
  struct Case {
    const char* what;
    std::vector<std::shared_ptr<DisplayObject>> children;
    // In the case between centres the green ends at x 16.4, short of pixel 16's centre at 16.5, so
    // green and red share no pixel and the 512 are red's 16 x 32.
    long fragments;  // rasterised by the frame's draws
    std::vector<Probe> probes;
  } cases[] = {
      // The first rectangle is the clear: its pixels are not rasterised.
      {"two fills covering the frame",
       {fill(0x00FF00, 0, 0, 32, 16), fill(0xFF0000, 0, 16, 32, 16)},
       512,
       {{5, 5, green}, {5, 16, red}, {31, 31, red}}},
      {"a fill, then a bitmap, then a translucent fill across both",
       {fill(0x00FF00, 0, 0, 32, 16), bitmap(0, 16, 32, 16), fill(0xFF0000, 8, 8, 16, 16, 0.5)},
       768,
       {{2, 2, green}, {2, 20, blue}, {10, 10, {128, 128, 0, 255}}, {10, 20, {128, 0, 128, 255}}}},
      {"a first rectangle between pixels' centres",
       {fill(0x00FF00, 0, 0, 16.4, 32), fill(0xFF0000, 16, 0, 16, 32)},
       512,
       {{15, 5, green}, {16, 5, red}}},
      // Drawn as recorded.
      {"a row left bare",
       {fill(0x00FF00, 0, 0, 32, 16), fill(0xFF0000, 0, 16, 32, 15)},
       992,
       {{5, 5, green}, {5, 30, red}, {5, 31, bg}}},
      {"a translucent first rectangle",
       {fill(0x00FF00, 0, 0, 32, 16, 0.5), fill(0xFF0000, 0, 16, 32, 16)},
       1024,
       {{5, 5, {0x08, 0x90, 0x18, 255}}, {5, 20, red}}},
      {"a bitmap first", {bitmap(0, 0, 32, 16), fill(0xFF0000, 0, 16, 32, 16)}, 1024, {{5, 5, blue}, {5, 20, red}}},
  };
  for (const Case& c : cases) {
    auto stage = std::make_shared<Stage>(32, 32, 0x102030);
    Renderer renderer;
    renderer.setCountCoverage(true);
    for (const auto& child : c.children) stage->addChild(child);
    auto frame = scene_test::drawStage(*stage, renderer);  // uploads the bitmap: known opaque from now on
    frame = scene_test::drawStage(*stage, renderer);
    EXPECT_EQ(renderer.coverage().fragments, c.fragments) << c.what;
    // For the translucent first rectangle, half-opaque green over 0x102030 gives (0x08, 0x90,
    // 0x18): half of 255 + 32 is about 0x90.
    for (const Probe& p : c.probes)
      EXPECT_TRUE(near(px(*frame, p.x, p.y), p.want)) << c.what << " " << p.x << "," << p.y;
  }
}
