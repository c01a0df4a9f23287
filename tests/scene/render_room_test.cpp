// A canvas cleared and drawn again every frame, and the renderer that draws it, allocate nothing in
// a frame that keeps within the room they have: the canvas whatever fills its quads fall into, the
// renderer once the room for its frames is reserved.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "render_support.h"
#include "scene/display/Graphics.h"
#include "scene/display/Shader.h"
#include "scene/display/Sprite.h"
#include "scene/display/Stage.h"
#include "support/counting_new.h"

using counting_new::allocationsDuring;
using namespace scene::display;

namespace {

// A shader of the kit's standard program with a per-vertex alpha factor of its own.
class FadingShader : public GraphicsShader {
 public:
  FadingShader()
      : GraphicsShader(std::string(VERTEX_HEADER) + "attribute float alpha;\nvoid main(void) {\n" + VERTEX_BODY +
                           "scene_Alphav = scene_Alpha * alpha;\n}\n",
                       standardFragmentSource()) {
    alpha = floatParameter("alpha");
  }
  ShaderParameter<double>* alpha = nullptr;
};

// Fills of quads, each of its own count, drawn into graphics through shader, each quad with its own
// alpha for each vertex: the numbers sized to each fill.
void drawFills(Graphics& graphics, FadingShader& shader, const std::vector<int>& fills, std::vector<double>& rects,
               std::vector<double>& matrices) {
  for (const int quads : fills) {
    rects.assign(std::size_t(quads) * 4, 1.0);
    matrices.clear();
    for (int q = 0; q < quads; ++q) matrices.insert(matrices.end(), {1, 0, 0, 1, double(q % 16), double(q / 16)});
    shader.alpha->value->assign(std::size_t(quads) * 4, 0.5);
    graphics.beginShaderFill(&shader);
    graphics.drawQuads(rects, nullptr, &matrices);
  }
  graphics.endFill();
}

TEST(RenderRoom, ACanvasDrawnAgainWithItsQuadsInOtherFillsAllocatesNothing) {
  FadingShader shader;
  shader.alpha->value.emplace();
  shader.alpha->value->reserve(4 * 64);
  std::vector<double> rects, matrices;
  rects.reserve(4 * 64);
  matrices.reserve(6 * 64);
  Graphics canvas;
  // The first drawing takes the room, its quads and its fills, and drawn again, the room of the
  // fills put aside between drawings.
  drawFills(canvas, shader, {40, 2, 3}, rects, matrices);
  canvas.clear();
  drawFills(canvas, shader, {40, 2, 3}, rects, matrices);
  const struct {
    const char* what;
    std::vector<int> fills;
  } drawings[] = {
      {"the largest fill last", {2, 3, 40}},
      {"the largest fill in the middle", {3, 40, 2}},
      {"fewer fills of more quads each", {20, 25}},
      {"one fill of every quad", {45}},
  };
  for (const auto& d : drawings) {
    const long made = allocationsDuring([&] {
      canvas.clear();
      drawFills(canvas, shader, d.fills, rects, matrices);
    });
    EXPECT_EQ(made, 0) << d.what;
  }
}

TEST(RenderRoom, ARendererDrawsFramesWithinItsReservedRoomWithoutAllocating) {
  REQUIRE_GL();
  constexpr int kQuads = 300, kDraws = 8;
  scene::gl::Renderer::reserveFrames(kQuads, kQuads * 4, kDraws);  // an alpha per vertex
  auto stage = std::make_shared<Stage>(64, 64, 0x204060);
  auto canvas = std::make_shared<Sprite>();
  stage->addChild(canvas);
  scene::gl::Renderer renderer;
  FadingShader shader;
  shader.alpha->value.emplace();
  auto texture = std::make_shared<BitmapData>(2, 2, true, 0xFFFF0000);
  texture->setPixel32(1, 1, 0xFF00FF00);
  shader.bitmap->input = texture;
  std::vector<double> rects, matrices;
  // Two first frames of as many fills of fewer quads: the programs compiled, the texture uploaded,
  // the GL driver's code for these draws made.
  for (int warm = 0; warm < 2; ++warm) {
    canvas->graphics().clear();
    drawFills(canvas->graphics(), shader, {100, 40, 10}, rects, matrices);
    stage->render(renderer);
  }
  for (const std::vector<int>& fills : {std::vector<int>{150, 100, 50}, {kQuads}, {10, 280, 10}}) {
    canvas->graphics().clear();
    drawFills(canvas->graphics(), shader, fills, rects, matrices);
    EXPECT_EQ(allocationsDuring([&] { stage->render(renderer); }), 0) << fills.size() << " fills";
    // What it drew: the quads faded over the background.
    const auto pixels = renderer.readPixels(0, 0, 64, 64);
    EXPECT_FALSE(scene_test::near(scene_test::px(*pixels, 0, 0), {0x20, 0x40, 0x60, 0xFF}));
  }
}

}  // namespace
