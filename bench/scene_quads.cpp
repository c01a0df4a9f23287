// One frame of 5,000 textured quads from one bitmap, drawn the way a camera draws its batches: a
// shader fill with per-vertex alpha, colour multipliers and offsets, then one quad-drawing command.
// Times the whole frame: building the drawing, submitting it and waiting for the GPU (glFinish).
// Checks that the frame took one draw call and that a pixel only one quad covers has that quad's colour.
// Goals: one draw call (drawCalls) and the probed colour.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gx/graphics/tile/GxGraphicsShader.h"
#include "scene/display/Shader.h"
#include "scene/display/Sprite.h"
#include "scene/display/Stage.h"
#include "scene/gl/Renderer.h"

#include "Goals.h"

namespace {

using namespace scene::display;

struct Context {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  Context() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    window = SDL_CreateWindow("bench", 0, 0, 720, 960, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window) gl = SDL_GL_CreateContext(window);
  }
};

void BM_FiveThousandQuadsOneBitmap(benchmark::State& state) {
  static Context ctx;
  if (!ctx.gl) {
    state.SkipWithError("no GL context");
    return;
  }
  SDL_GL_MakeCurrent(ctx.window, ctx.gl);
  const size_t quads = 5000;
  auto stage = std::make_shared<Stage>(720, 960, 0x000000);
  auto canvas = std::make_shared<Sprite>();
  stage->addChild(canvas);
  auto bitmap = std::make_shared<BitmapData>(128, 128, true, 0xFFFFFFFF);
  // The engine's own quad program.
  gx::graphics::tile::GxGraphicsShader shader;
  auto* alpha = shader.alpha;
  auto* mult = shader.colorMultiplier;
  auto* off = shader.colorOffset;
  auto* hasTransform = shader.hasTransform;
  auto* hasColorTransform = shader.hasColorTransform;
  std::vector<double> rects, transforms, alphas, multipliers, offsets;
  for (size_t i = 0; i < quads; ++i) {
    rects.insert(rects.end(), {double(i % 8) * 16, double(i / 8 % 8) * 16, 16, 16});
    transforms.insert(transforms.end(), {1, 0, 0, 1, double(i * 37 % 700), double(i * 53 % 940)});
    for (int v = 0; v < 4; ++v) {
      alphas.push_back(0.8);
      multipliers.insert(multipliers.end(), {1, 0.5, 1, 1});
      offsets.insert(offsets.end(), {10, 0, 0, 0});
    }
  }
  // A point that only one quad covers, for the pixel check.
  int probeX = -1, probeY = -1;
  for (size_t i = 0; i < quads && probeX < 0; ++i) {
    double cx = transforms[6 * i + 4] + 8, cy = transforms[6 * i + 5] + 8;
    int covering = 0;
    for (size_t j = 0; j < quads; ++j) {
      double x = transforms[6 * j + 4], y = transforms[6 * j + 5];
      if (cx >= x && cx < x + 16 && cy >= y && cy < y + 16) ++covering;
    }
    if (covering == 1 && cx < 720 && cy < 960) probeX = int(cx), probeY = int(cy);
  }
  scene::gl::Renderer renderer;
  for (auto _ : state) {
    // Build: what a camera's quad batch does every frame.
    canvas->graphics().clear();
    shader.bitmap->input = bitmap;
    shader.bitmap->filter = ShaderFilter::NEAREST;
    alpha->value = alphas;
    mult->value = multipliers;
    off->value = offsets;
    hasTransform->value = std::vector<bool>{true};
    hasColorTransform->value = std::vector<bool>{true};
    canvas->graphics().beginShaderFill(&shader);
    canvas->graphics().drawQuads(rects, nullptr, &transforms);
    canvas->graphics().endFill();
    // Submit, and wait until the GPU has drawn it: the frame's whole cost.
    stage->render(renderer);
    glFinish();
  }
  state.counters["drawCalls"] = renderer.drawCalls();
  state.counters["quads"] = double(quads);
  // One quad's own colour where only it lies: white through the multipliers
  // (1, 0.5, 1) at alpha 0.8 over the black stage, red raised by the offset.
  unsigned char pixel[4] = {0, 0, 0, 0};
  glReadPixels(probeX, 960 - 1 - probeY, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  const int expected[3] = {204, 102, 204};  // red is already full: the offset cannot raise it
  bool pixelRight = probeX >= 0;
  for (int c = 0; c < 3; ++c) pixelRight = pixelRight && std::abs(int(pixel[c]) - expected[c]) <= 2;
  if (!pixelRight) state.SkipWithError("the probed quad was drawn in the wrong colour");
  if (renderer.drawCalls() != 1) state.SkipWithError("one bitmap's quads took more than one draw call");
  bench::atMost("five_thousand_quads_one_bitmap draw_calls", renderer.drawCalls(), 1);
  bench::check("five_thousand_quads_one_bitmap probed_colour", pixelRight,
               bench::format("%d,%d,%d where 204,102,204", pixel[0], pixel[1], pixel[2]));
}

BENCHMARK(BM_FiveThousandQuadsOneBitmap)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMillisecond);

}  // namespace
