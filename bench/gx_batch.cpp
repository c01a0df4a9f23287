// One frame of quad batching: 4,000 sprite frames from 4 sprite sheets, drawn in runs of one sheet
// with every tenth sprite tinted, collected into a camera's draw stack and cleared again.
// Goal: at most 1.5 times a plain batcher writing the same numbers into flat arrays (ratio_to_plain), and no
// allocation per frame once the items and their lists are warm (allocs_after_first must read 0). A second case adds
// rendering the items into a canvas (the display kit's part included); it checks that the canvas holds every quad
// and counts its allocations after the first frame too.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "gx/GxG.h"
#include "gx/graphics/BitmapFrontEnd.h"
#include "gx/graphics/GxGraphic.h"
#include "gx/graphics/frames/GxTileFrames.h"
#include "gx/graphics/tile/GxDrawQuadsItem.h"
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

// The same batching written plainly: runs of one sheet and one tint into flat
// arrays holding the same numbers as the camera's items.
struct PlainBatcher {
  struct Run {
    const GxGraphic* sheet;
    bool colored;
    std::size_t first, count;
  };
  std::vector<Run> runs;
  std::vector<double> rects, transforms, alphas, multipliers;

  void collect(const Scene& scene) {
    runs.clear();
    rects.clear();
    transforms.clear();
    alphas.clear();
    multipliers.clear();
    for (std::size_t i = 0; i < scene.frames.size(); ++i) {
      const GxFrame* frame = scene.frames[i];
      const scene::geom::ColorTransform* tint = i % 10 == 0 ? &scene.tint : nullptr;
      bool colored = tint != nullptr;
      if (runs.empty() || runs.back().sheet != frame->parent || runs.back().colored != colored)
        runs.push_back({frame->parent, colored, i, 0});
      ++runs.back().count;
      const auto* r = frame->get_frame();
      rects.insert(rects.end(), {r->x, r->y, r->width, r->height});
      const scene::geom::Matrix& m = scene.matrices[i];
      transforms.insert(transforms.end(), {m.a, m.b, m.c, m.d, m.tx, m.ty});
      double alpha = tint ? tint->alphaMultiplier : 1.0;
      alphas.insert(alphas.end(), {alpha, alpha, alpha, alpha});
      if (colored)
        for (int v = 0; v < 4; ++v)
          multipliers.insert(multipliers.end(), {tint->redMultiplier, tint->greenMultiplier, tint->blueMultiplier, 1});
    }
  }
};

void BM_CollectBatches(benchmark::State& state) {
  Scene scene;
  GxDrawStack stack;
  PlainBatcher plain;
  long frames = 0, allocated = 0;
  double seconds = 0, plainSeconds = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    long before = allocations.load();
    auto start = Clock::now();
    scene.collect(stack);
    auto end = Clock::now();
    if (frames > 0) allocated += allocations.load() - before;  // the first frame fills the free lists
    auto plainStart = Clock::now();
    plain.collect(scene);
    auto plainEnd = Clock::now();
    benchmark::DoNotOptimize(plain.rects.data());
    seconds += std::chrono::duration<double>(end - start).count();
    plainSeconds += std::chrono::duration<double>(plainEnd - plainStart).count();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    ++frames;
  }
  // Both must have made the same batches holding the same quads.
  std::size_t items = 0, quads = 0;
  for (auto* i = stack._headOfDrawStack; i != nullptr; i = i->next, ++items)
    quads += static_cast<gx::graphics::tile::GxDrawQuadsItem*>(i)->rects.size() / 4;
  if (items != plain.runs.size() || quads != scene.frames.size() || plain.rects.size() != 4 * quads)
    state.SkipWithError("the camera's batches differ from the plain batcher's");
  state.counters["allocs_after_first"] = double(allocated);
  state.counters["items"] = double(items);
  state.counters["plain_us"] = plainSeconds * 1e6 / double(frames);
  state.counters["ratio_to_plain"] = seconds / plainSeconds;
}
BENCHMARK(BM_CollectBatches)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMicrosecond);

// Collected and rendered into a canvas: the canvas must hold every quad where its matrix puts it
// (its bounds are those of the 4,000 transformed frames), with no allocation after the first frame.
void BM_CollectAndRender(benchmark::State& state) {
  Scene scene;
  GxDrawStack stack;
  scene::display::Graphics canvas;
  GxDrawTarget camera{&canvas, false};
  long frames = 0, allocated = 0;
  for (auto _ : state) {
    long before = allocations.load();
    canvas.clear();
    scene.collect(stack);
    stack.render(camera);
    if (frames > 0) allocated += allocations.load() - before;  // the first frame fills the free lists
    ++frames;
  }
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (std::size_t i = 0; i < scene.frames.size(); ++i) {
    const auto* r = scene.frames[i]->get_frame();
    const scene::geom::Matrix& m = scene.matrices[i];
    for (double cx : {0.0, r->width})
      for (double cy : {0.0, r->height}) {
        const double x = m.a * cx + m.c * cy + m.tx, y = m.b * cx + m.d * cy + m.ty;
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
      }
  }
  const scene::geom::Rectangle drawn = canvas.bounds();
  const double eps = 1e-6;
  if (std::abs(drawn.x - minX) > eps || std::abs(drawn.y - minY) > eps ||
      std::abs(drawn.x + drawn.width - maxX) > eps || std::abs(drawn.y + drawn.height - maxY) > eps)
    state.SkipWithError("the canvas does not hold the collected quads");
  state.counters["allocs_after_first"] = double(allocated);
}
BENCHMARK(BM_CollectAndRender)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMicrosecond);

}  // namespace
