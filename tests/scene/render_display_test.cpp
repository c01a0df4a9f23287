#include <gtest/gtest.h>

#include <memory>

#include "hostkit/system/MemoryLedger.h"
#include "render_support.h"
#include "scene/display/Sprite.h"
#include "scene/display/Stage.h"

using namespace scene::display;
using scene_test::near;
using scene_test::px;
using scene_test::Rgba;

namespace {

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
  auto content = filled(0xFF0000, 0, 0, 64, 64);
  auto marker = filled(0x00FF00, 5, 5, 2, 2);
  holder->addChild(content);
  holder->addChild(marker);
  stage->addChild(holder);
  scene::gl::Renderer renderer;
  auto frame = scene_test::drawStage(*stage, renderer);
  const Rgba bg{0x10, 0x20, 0x30, 255}, red{255, 0, 0, 255}, green{0, 255, 0, 255};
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
  g.moveTo(0, 0);
  g.lineTo(10, 0);
  g.lineTo(10, 4);
  g.lineTo(4, 4);
  g.lineTo(4, 10);
  g.lineTo(0, 10);
  g.endFill();
  g.beginFill(0xFF0000);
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
  for (BlendMode mode : {BlendMode::NORMAL, BlendMode::SCREEN, BlendMode::OVERLAY}) {
    clear->set_blendMode(mode);
    auto frame = scene_test::drawStage(*stage, renderer);
    EXPECT_EQ(renderer.drawCalls(), 0);
    EXPECT_TRUE(near(px(*frame, 10, 5), {0x20, 0x40, 0x60, 255}, 0));
  }
  // A colour transform's alpha offset gives the clear fill opacity again.
  clear->set_blendMode(BlendMode::NORMAL);
  clear->set_colorTransform({1, 1, 1, 1, 0, 0, 0, 255});
  auto frame = scene_test::drawStage(*stage, renderer);
  EXPECT_EQ(renderer.drawCalls(), 1);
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
  std::vector<int> idx{0, 1, 2, 1, 3, 2};
  std::vector<double> uv{0, 0, 1, 0, 0, 1, 1, 1};
  g.drawTriangles(v, &idx, &uv);
  g.endFill();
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

TEST(RenderDisplay, LargeTextureOfAnImageGoesWhenNotDrawnAndComesBackTheSame) {
  REQUIRE_GL();
  using hostkit::system::MemoryLedger;
  using scene::gl::Renderer;
  // An image just large enough to be let go: a red top half over a blue bottom half.
  const int width = 1024, height = int(Renderer::IDLE_TEXTURE_BYTES / (4 * 1024));
  int decodes = 0;
  auto image = BitmapData::fromSource(width, height, [&] {
    ++decodes;
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        premultiply(y < height / 2 ? 0xFFFF0000 : 0xFF0000FF, &rgba[(size_t(y) * width + x) * 4]);
    return rgba;
  });
  // A small image that can be decoded again keeps its texture however long it waits.
  auto small = BitmapData::fromSource(4, 4, [] { return std::vector<uint8_t>(64, 0xFF); });
  auto stage = std::make_shared<Stage>(64, 64, 0x000000);
  auto shown = std::make_shared<Bitmap>(image);
  shown->set_scaleX(64.0 / width);
  shown->set_scaleY(64.0 / height);
  stage->addChild(shown);
  auto corner = std::make_shared<Bitmap>(small);
  stage->addChild(corner);
  Renderer renderer;
  const std::int64_t texturesBefore = MemoryLedger::bytes(MemoryLedger::TEXTURES);
  auto frame = scene_test::drawStage(*stage, renderer);
  EXPECT_TRUE(near(px(*frame, 32, 16), {255, 0, 0, 255}));
  EXPECT_TRUE(near(px(*frame, 32, 48), {0, 0, 255, 255}));
  EXPECT_EQ(decodes, 1);
  EXPECT_TRUE(image->pixelsReleased());
  EXPECT_GE(MemoryLedger::bytes(MemoryLedger::TEXTURES), texturesBefore + Renderer::IDLE_TEXTURE_BYTES);
  const unsigned smallTexture = small->textureName;

  // Not drawn: the texture stays for its frames, then goes.
  shown->set_visible(false);
  std::uint64_t frames = 0;
  for (; frames + 1 < Renderer::IDLE_TEXTURE_FRAMES; ++frames) stage->render(renderer);
  EXPECT_NE(image->textureName, 0u);
  for (; frames < Renderer::IDLE_TEXTURE_FRAMES + Renderer::IDLE_CHECK_FRAMES; ++frames) stage->render(renderer);
  EXPECT_EQ(image->textureName, 0u);
  EXPECT_LT(MemoryLedger::bytes(MemoryLedger::TEXTURES), texturesBefore + Renderer::IDLE_TEXTURE_BYTES);
  EXPECT_EQ(small->textureName, smallTexture);

  // Drawn again: decoded anew, the same picture.
  shown->set_visible(true);
  frame = scene_test::drawStage(*stage, renderer);
  EXPECT_TRUE(near(px(*frame, 32, 16), {255, 0, 0, 255}));
  EXPECT_TRUE(near(px(*frame, 32, 48), {0, 0, 255, 255}));
  EXPECT_EQ(decodes, 2);
  EXPECT_NE(image->textureName, 0u);

  // A bitmap that goes while listed leaves nothing behind for the next check to touch.
  shown->set_visible(false);
  stage->removeChild(shown);
  shown.reset();
  image.reset();
  for (frames = 0; frames < Renderer::IDLE_TEXTURE_FRAMES + Renderer::IDLE_CHECK_FRAMES; ++frames)
    stage->render(renderer);
}

TEST(RenderDisplay, TheLargestTexturesGoSooner) {
  REQUIRE_GL();
  using scene::gl::Renderer;
  // Hidden for the large sheets' frames and a check: one image of each size, the largest gone.
  struct Case {
    const char* what;
    int width, height;
    bool gone;
  };
  const int w = 1024;
  const Case cases[] = {
      {"just large enough to go", w, int(Renderer::IDLE_TEXTURE_BYTES / (4 * w)), false},
      {"among the largest", w, int(Renderer::LARGE_IDLE_TEXTURE_BYTES / (4 * w)), true},
  };
  for (const Case& c : cases) {
    auto image = BitmapData::fromSource(c.width, c.height,
                                        [&c] { return std::vector<uint8_t>(size_t(c.width) * c.height * 4, 0xFF); });
    auto stage = std::make_shared<Stage>(16, 16, 0x000000);
    auto shown = std::make_shared<Bitmap>(image);
    stage->addChild(shown);
    Renderer renderer;
    scene_test::drawStage(*stage, renderer);
    ASSERT_NE(image->textureName, 0u) << c.what;
    shown->set_visible(false);
    for (std::uint64_t f = 0; f < Renderer::LARGE_IDLE_TEXTURE_FRAMES + Renderer::IDLE_CHECK_FRAMES; ++f)
      stage->render(renderer);
    EXPECT_EQ(image->textureName == 0, c.gone) << c.what;
  }
}
