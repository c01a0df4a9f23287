// One frame of 5,000 textured quads from one bitmap, drawn the way a camera draws its batches: a
// shader fill with per-vertex alpha, colour multipliers and offsets, then one quad-drawing command.
// Reports the CPU time of building the drawing and submitting the frame, and the frame's GL draw
// calls. The GPU's own work is waited for outside the timed part.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "gx/graphics/tile/GxGraphicsShader.h"
#include "scene/display/Shader.h"
#include "scene/display/Sprite.h"
#include "scene/display/Stage.h"
#include "scene/gl/Renderer.h"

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
    // Submit.
    stage->render(renderer);
    state.PauseTiming();
    glFinish();
    state.ResumeTiming();
  }
  state.counters["drawCalls"] = renderer.drawCalls();
  state.counters["quads"] = double(quads);
}

BENCHMARK(BM_FiveThousandQuadsOneBitmap)->Unit(benchmark::kMillisecond);

}  // namespace
