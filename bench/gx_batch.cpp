// One frame of quad batching: 4,000 sprite frames from 4 sprite sheets, drawn in runs of one sheet
// with every tenth sprite tinted, collected into a camera's draw stack and cleared again.
// Goal: at most 0.3 ms per frame on one core (Release), and no allocation per frame once the items and their
// lists are warm (allocs_per_frame must read 0). A second case adds rendering the items into a
// canvas (the display kit's part included).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "gx/GxG.h"
#include "gx/graphics/BitmapFrontEnd.h"
#include "gx/graphics/GxGraphic.h"
#include "gx/graphics/frames/GxTileFrames.h"
#include "gx/graphics/tile/GxDrawStack.h"
#include "scene/display/Graphics.h"

#include "CountingNew.h"

using bench::allocations;

namespace {

using gx::graphics::GxGraphic;
using gx::graphics::frames::GxFrame;
using gx::graphics::frames::GxTileFrames;
using gx::graphics::tile::GxDrawStack;
using gx::graphics::tile::GxDrawTarget;

struct Scene {
  std::vector<GxFrame*> frames;  // per sprite
  std::vector<scene::geom::Matrix> matrices;
  scene::geom::ColorTransform tint{1, 0.5, 0.5, 1};

  Scene() {
    gx::GxG::initStatics();
    std::vector<GxTileFrames*> sheets;
    for (int s = 0; s < 4; ++s) {
      GxGraphic* g = GxGraphic::fromRectangle(256, 64, 0xFF000000u | uint32_t(s * 40));
      sheets.push_back(GxTileFrames::fromGraphic(g, gx::math::GxPoint::get(32, 32)));
    }
    for (int i = 0; i < 4000; ++i) {
      GxTileFrames* sheet = sheets[size_t(i / 1000)];
      frames.push_back(sheet->frames[size_t(i % sheet->get_numFrames())]);
      scene::geom::Matrix m;
      frames.back()->prepareMatrix(m, 0, i % 2 == 0);
      m.translate(i % 640, (i * 7) % 900);
      matrices.push_back(m);
    }
  }

  void collect(GxDrawStack& stack) {
    stack.clearDrawStack();
    for (size_t i = 0; i < frames.size(); ++i) stack.drawQuad(frames[i], matrices[i], i % 10 == 0 ? &tint : nullptr);
  }
};

void BM_CollectBatches(benchmark::State& state) {
  Scene scene;
  GxDrawStack stack;
  scene.collect(stack);
  scene.collect(stack);
  long before = allocations.load();
  long frames = 0;
  for (auto _ : state) {
    scene.collect(stack);
    ++frames;
  }
  state.counters["allocs_per_frame"] = double(allocations.load() - before) / double(frames);
  int items = 0;
  for (auto* i = stack._headOfDrawStack; i != nullptr; i = i->next) ++items;
  state.counters["items"] = items;
}
BENCHMARK(BM_CollectBatches)->Unit(benchmark::kMicrosecond);

void BM_CollectAndRender(benchmark::State& state) {
  Scene scene;
  GxDrawStack stack;
  scene::display::Graphics canvas;
  GxDrawTarget camera{&canvas, false};
  for (auto _ : state) {
    canvas.clear();
    scene.collect(stack);
    stack.render(camera);
  }
}
BENCHMARK(BM_CollectAndRender)->Unit(benchmark::kMicrosecond);

}  // namespace
