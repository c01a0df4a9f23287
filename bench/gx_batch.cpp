// One frame of quad batching: 4,000 sprite frames from 4 sprite sheets, drawn in runs of one sheet
// with every tenth sprite tinted, collected into a camera's draw stack and cleared again.
// Goal: at most 1.5 times a plain batcher writing the same numbers into flat arrays (ratio_to_plain),
// and no allocation per frame once the items and their lists are warm (allocs_after_first must read
// 0). A second case adds rendering the items into a canvas (the display kit's part included) beside a
// plain renderer that hands the display kit the same runs, with the same goal. Both check that the
// camera's batches hold the very numbers the plain code wrote, and count their allocations after the
// first frame.
//
// The machine may be busy: every frame of the two sides is timed in alternation, and each side's
// figure is its fastest frame of the repetition (a frame that another program interrupted counts
// for neither); ratio_to_plain divides the two. ratio_of_totals divides the sums of all frames.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "gx/GxG.h"
#include "gx/graphics/BitmapFrontEnd.h"
#include "gx/graphics/GxGraphic.h"
#include "gx/graphics/frames/GxTileFrames.h"
#include "gx/graphics/tile/GxDrawBaseItem.h"
#include "gx/graphics/tile/GxDrawQuadsItem.h"
#include "gx/graphics/tile/GxDrawStack.h"
#include "gx/graphics/tile/GxGraphicsShader.h"
#include "scene/display/Graphics.h"

#include "CountingNew.h"
#include "Goals.h"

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

// Whether a sprite's colour transform tints: a red, green or blue multiplier other than 1.
bool tints(const scene::geom::ColorTransform* t) {
  return t != nullptr && (t->redMultiplier != 1 || t->greenMultiplier != 1 || t->blueMultiplier != 1);
}

// Where a frame lies on the texture it is drawn from.
std::pair<double, double> placeOn(const GxGraphic* texture, const GxFrame* frame) {
  const auto* r = frame->get_frame();
  if (texture == frame->parent) return {r->x, r->y};
  return {r->x + frame->parent->get_pageX(), r->y + frame->parent->get_pageY()};
}

// The same batching written plainly: runs of one texture and one tint into flat arrays holding the
// same numbers as the camera's items. It does the camera's work for each sprite, no more: it batches
// by the texture the sheet is drawn from (its texture page when it is on one, where its frames lie at
// the sheet's place) and tells a tint by its multipliers, as a sprite's colour transform need not tint.
struct PlainBatcher {
  struct Run {
    const GxGraphic* texture;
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
      const bool colored = tints(tint);
      GxGraphic* texture = frame->parent->get_texture();
      if (runs.empty() || runs.back().texture != texture || runs.back().colored != colored)
        runs.push_back({texture, colored, i, 0});
      ++runs.back().count;
      const auto* r = frame->get_frame();
      const auto [x, y] = placeOn(texture, frame);
      rects.insert(rects.end(), {x, y, r->width, r->height});
      const scene::geom::Matrix& m = scene.matrices[i];
      transforms.insert(transforms.end(), {m.a, m.b, m.c, m.d, m.tx, m.ty});
      double alpha = tint ? tint->alphaMultiplier : 1.0;
      alphas.insert(alphas.end(), {alpha, alpha, alpha, alpha});
      if (colored) {
        const double red = tint->redMultiplier, green = tint->greenMultiplier, blue = tint->blueMultiplier;
        multipliers.insert(multipliers.end(),
                           {red, green, blue, 1, red, green, blue, 1, red, green, blue, 1, red, green, blue, 1});
      }
    }
  }
};

// The same runs written plainly for a canvas, whose quad command takes vectors: each run keeps its
// own arrays from frame to frame, and is drawn with its sheet's shader given the run's values (the
// multipliers, and neutral offsets beside them, for a tinted run), as the camera's items are.
struct PlainRenderer {
  struct Run {
    GxGraphic* texture = nullptr;
    bool colored = false;
    std::vector<double> rects, transforms, alphas, multipliers;
  };
  std::vector<Run> runs;
  std::size_t used = 0;

  void collect(const Scene& scene) {
    used = 0;
    Run* run = nullptr;
    for (std::size_t i = 0; i < scene.frames.size(); ++i) {
      const GxFrame* frame = scene.frames[i];
      const scene::geom::ColorTransform* tint = i % 10 == 0 ? &scene.tint : nullptr;
      const bool colored = tints(tint);
      GxGraphic* texture = frame->parent->get_texture();
      if (run == nullptr || run->texture != texture || run->colored != colored) {
        if (used == runs.size()) runs.emplace_back();
        run = &runs[used++];
        run->texture = texture;
        run->colored = colored;
        run->rects.clear();
        run->transforms.clear();
        run->alphas.clear();
        run->multipliers.clear();
      }
      const auto* r = frame->get_frame();
      const auto [x, y] = placeOn(texture, frame);
      run->rects.insert(run->rects.end(), {x, y, r->width, r->height});
      const scene::geom::Matrix& m = scene.matrices[i];
      run->transforms.insert(run->transforms.end(), {m.a, m.b, m.c, m.d, m.tx, m.ty});
      const double alpha = tint ? tint->alphaMultiplier : 1.0;
      run->alphas.insert(run->alphas.end(), {alpha, alpha, alpha, alpha});
      if (colored) {
        const double red = tint->redMultiplier, green = tint->greenMultiplier, blue = tint->blueMultiplier;
        run->multipliers.insert(run->multipliers.end(),
                                {red, green, blue, 1, red, green, blue, 1, red, green, blue, 1, red, green, blue, 1});
      }
    }
  }

  void render(scene::display::Graphics& canvas) {
    for (std::size_t i = 0; i < used; ++i) {
      const Run& run = runs[i];
      gx::graphics::tile::GxGraphicsShader* s = run.texture->shader;
      s->bitmap->input = run.texture->get_bitmap();
      s->bitmap->filter = scene::display::ShaderFilter::NEAREST;
      s->alpha->value = run.alphas;
      if (run.colored) {
        s->colorMultiplier->value = run.multipliers;
        if (!s->colorOffset->value) s->colorOffset->value.emplace();
        s->colorOffset->value->assign(run.multipliers.size(), 0.0);
      }
      if (!s->hasTransform->value) s->hasTransform->value.emplace(1, true);
      if (!s->hasColorTransform->value) s->hasColorTransform->value.emplace(1, false);
      (*s->hasColorTransform->value)[0] = run.colored;
      s->plainTexture = !run.colored;
      canvas.beginShaderFill(s, nullptr);
      canvas.drawQuads(run.rects, nullptr, &run.transforms);
    }
  }
};

using Clock = std::chrono::steady_clock;

double secondsOf(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double>(end - start).count();
}

// Each side's fastest frame and the sum of its frames.
struct FrameTimes {
  double fastest = 1e300, total = 0;
  void add(double seconds) {
    fastest = std::min(fastest, seconds);
    total += seconds;
  }
};

// The camera's work and the plain code's, timed one after the other each frame, with the
// allocations each makes once `warmFrames` frames have filled the free lists.
struct SideBySide {
  explicit SideBySide(long warm) : warmFrames(warm) {}
  long warmFrames;
  long frames = 0, allocated = 0, plainAllocated = 0;
  FrameTimes camera, plain;

  template <typename Camera, typename Plain>
  void frame(benchmark::State& state, Camera&& cameraWork, Plain&& plainWork) {
    const long before = allocations.load();
    const auto start = Clock::now();
    cameraWork();
    const auto end = Clock::now();
    const long between = allocations.load();
    const auto plainStart = Clock::now();
    plainWork();
    const auto plainEnd = Clock::now();
    if (frames >= warmFrames) {
      allocated += between - before;
      plainAllocated += allocations.load() - between;
    }
    camera.add(secondsOf(start, end));
    plain.add(secondsOf(plainStart, plainEnd));
    state.SetIterationTime(secondsOf(start, end));
    ++frames;
  }

  void report(benchmark::State& state, const std::string& name, bool same) const {
    bench::atMost(name + " ratio_to_plain", camera.fastest / plain.fastest, 1.5, "x",
                  bench::format("%.1f us, plain %.1f us", camera.fastest * 1e6, plain.fastest * 1e6));
    bench::noAllocation(name + " allocs_after_first", double(allocated), double(std::max(0L, frames - warmFrames)));
    bench::check(name + " same_as_plain", same);
    state.counters["camera_us"] = camera.fastest * 1e6;
    state.counters["plain_us"] = plain.fastest * 1e6;
    state.counters["ratio_to_plain"] = camera.fastest / plain.fastest;
    state.counters["ratio_of_totals"] = camera.total / plain.total;
    state.counters["allocs_after_first"] = double(allocated);
    state.counters["plain_allocs_after_first"] = double(plainAllocated);
  }
};

// The numbers of a stretch of the plain code's arrays, summed in order, for the counters.
double sumOf(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return sum;
}

// Whether the camera's items are the plain batcher's runs: the same number of batches, each of the
// same sheet and tint holding the same numbers in the same order. Sets the checksum counters.
bool sameBatches(benchmark::State& state, const GxDrawStack& stack, const PlainBatcher& plain) {
  using gx::graphics::tile::GxDrawQuadsItem;
  std::size_t items = 0, quads = 0;
  double checksum = 0;
  bool same = true;
  auto slice = [](const std::vector<double>& v, std::size_t first, std::size_t count) {
    return std::vector<double>(v.begin() + std::ptrdiff_t(first), v.begin() + std::ptrdiff_t(first + count));
  };
  std::size_t tinted = 0;
  for (const auto* i = stack._headOfDrawStack; i != nullptr; i = i->next, ++items) {
    const auto* item = static_cast<const GxDrawQuadsItem*>(i);
    if (items >= plain.runs.size()) return false;
    const PlainBatcher::Run& run = plain.runs[items];
    const std::size_t n = run.count;
    same = same && item->graphics == run.texture && item->colored == run.colored && item->numQuads() == int(n) &&
           item->rects == slice(plain.rects, 4 * run.first, 4 * n) &&
           item->transforms == slice(plain.transforms, 6 * run.first, 6 * n) &&
           item->alphas == slice(plain.alphas, 4 * run.first, 4 * n);
    if (run.colored) {
      same = same && item->colorMultipliers != nullptr &&
             *item->colorMultipliers == slice(plain.multipliers, 16 * tinted, 16 * n);
      tinted += n;
    }
    quads += n;
    checksum += sumOf(item->rects) + sumOf(item->transforms) + sumOf(item->alphas);
  }
  state.counters["items"] = double(items);
  state.counters["quads"] = double(quads);
  state.counters["checksum"] = checksum;
  return same && items == plain.runs.size() && quads == plain.rects.size() / 4;
}

void BM_CollectBatches(benchmark::State& state) {
  Scene scene;
  GxDrawStack stack;
  PlainBatcher plain;
  SideBySide sides(1);  // the first frame fills the free lists and the arrays
  for (auto _ : state) {
    sides.frame(
        state, [&] { scene.collect(stack); },
        [&] {
          plain.collect(scene);
          benchmark::DoNotOptimize(plain.rects.data());
        });
  }
  // Both must have made the same batches holding the same numbers: 800 runs of 4,000 quads.
  const bool same = sameBatches(state, stack, plain) && plain.runs.size() == 800 && plain.rects.size() == 4 * 4000;
  if (!same) state.SkipWithError("the camera's batches differ from the plain batcher's");
  sides.report(state, "collect_batches", same);
}
BENCHMARK(BM_CollectBatches)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMicrosecond);

// The bounds of the 4,000 transformed frames: where a canvas holding every quad puts its bounds.
scene::geom::Rectangle boundsOfQuads(const Scene& scene) {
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
  return {minX, minY, maxX - minX, maxY - minY};
}

bool sameBounds(const scene::geom::Rectangle& a, const scene::geom::Rectangle& b) {
  const double eps = 1e-6;
  return std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps && std::abs(a.width - b.width) <= eps &&
         std::abs(a.height - b.height) <= eps;
}

// Collected and rendered into a canvas, beside the plain renderer into a canvas of its own (the
// allocations are counted from the third frame on). The
// camera's batches must hold the plain batcher's numbers, every batch must have been drawn once a
// frame, and both canvases must hold every quad where its matrix puts it (their bounds are those of
// the 4,000 transformed frames).
void BM_CollectAndRender(benchmark::State& state) {
  using gx::graphics::tile::GxDrawBaseItem;
  Scene scene;
  GxDrawStack stack;
  scene::display::Graphics canvas, plainCanvas;
  GxDrawTarget camera{&canvas, false};
  PlainRenderer plain;
  // The first frame fills the free lists; the second fills the canvases' lists of spare items,
  // when the first frame's items go onto them.
  SideBySide sides(2);
  const int drawCallsBefore = GxDrawBaseItem::drawCalls;
  for (auto _ : state) {
    sides.frame(
        state,
        [&] {
          canvas.clear();
          scene.collect(stack);
          stack.render(camera);
        },
        [&] {
          plainCanvas.clear();
          plain.collect(scene);
          plain.render(plainCanvas);
        });
  }
  const long drawn = GxDrawBaseItem::drawCalls - drawCallsBefore;
  PlainBatcher flat;
  flat.collect(scene);
  const scene::geom::Rectangle expected = boundsOfQuads(scene);
  bool same = true;
  if (!sameBatches(state, stack, flat) || drawn != sides.frames * long(flat.runs.size()) ||
      plain.used != flat.runs.size()) {
    same = false;
    state.SkipWithError("the camera's batches differ from the plain batcher's");
  } else if (!sameBounds(canvas.bounds(), expected) || !sameBounds(plainCanvas.bounds(), expected)) {
    same = false;
    state.SkipWithError("a canvas does not hold the collected quads");
  }
  sides.report(state, "collect_and_render", same);
}
BENCHMARK(BM_CollectAndRender)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMicrosecond);

}  // namespace
