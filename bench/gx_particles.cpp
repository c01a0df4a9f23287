// Particles of a boss-appearance kind of effect: one emitter keeps 2,000 particles alive (lives of
// 2.8 s, a dozen new ones every frame), each frame emits, steps and draws them into the main camera.
// Goal: emission and stepping under 0.5 ms per frame on one core (Release), nothing allocated per
// frame, and one draw call for the emitter's particles (draw_calls must read 1). A plain loop doing
// the same arithmetic on bare structs runs beside it for comparison. Each case checks its steady
// count of living particles; the emitter's also where its particles are and that its one batch
// holds a quad for each.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gx/GxCamera.h"
#include "gx/GxG.h"
#include "gx/effects/particles/GxTypedEmitter.h"
#include "gx/graphics/BitmapFrontEnd.h"
#include "gx/graphics/GxGraphic.h"
#include "gx/graphics/GxRenderMode.h"
#include "gx/graphics/tile/GxDrawBaseItem.h"
#include "gx/graphics/tile/GxDrawQuadsItem.h"
#include "gx/system/frontEnds/CameraFrontEnd.h"
#include "gx/system/scaleModes/BaseScaleMode.h"

#include "CountingNew.h"
#include "Goals.h"

using bench::allocations;

namespace {

using gx::GxG;
using gx::effects::particles::GxEmitter;
using gx::effects::particles::GxParticle;

constexpr int kParticles = 2000;
// Lives long enough that kPerFrame new ones a frame keep kParticles alive.
constexpr int kPerFrame = 12;
constexpr double kLife = kParticles / (kPerFrame * 60.0) - 0.001;
constexpr double kStep = 1.0 / 60;

struct Effect {
  gx::graphics::BitmapFrontEnd cache;
  std::unique_ptr<GxEmitter> emitter;

  Effect() {
    GxG::initStatics();
    GxG::random->resetSeed(7);
    gx::graphics::GxRenderMode::tile = true;
    gx::graphics::BitmapFrontEnd::setCurrent(&cache);
    GxG::initialWidth = 720;
    GxG::initialHeight = 960;
    GxG::initialZoom = 1;
    gx::GxCamera::defaultZoom = 1;
    GxG::scaleMode->onMeasure(720, 960);
    GxG::cameras->reset();

    // A full pool reuses its oldest particle rather than growing.
    emitter = std::make_unique<GxEmitter>(360, 330, kParticles);
    gx::graphics::GxGraphic* dot = gx::graphics::GxGraphic::fromRectangle(4, 4, 0xFFFFFFFFu);
    for (int i = 0; i < kParticles; ++i) {
      auto p = std::make_unique<GxParticle>();
      p->loadGraphic(dot);
      emitter->add(std::move(p));
    }
    emitter->set_exists(true);
    emitter->lifespan->set(kLife, kLife);
    emitter->speed->set(40, 100, 0, 10);
    emitter->alpha->set(1, 1, 0, 0);
    emitter->scale->set(1, 1, 2, 2, 0.2, 0.2, 0.4, 0.4);
    emitter->keepScaleRatio = true;
    emitter->color->set(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFF8040u, 0xFFFFA060u);
    emitter->drag->set(10, 10, 10, 10, 30, 30, 30, 30);
    // Fill up to the steady count.
    for (int f = 0; f < 200; ++f) step();
  }

  void step() {
    for (int i = 0; i < kPerFrame; ++i) emitter->emitParticle();
    emitter->update(kStep);
  }

  int drawCalls() {
    GxG::cameras->lock();
    emitter->draw();
    int items = 0;
    for (auto* item = GxG::camera->_drawStack._headOfDrawStack; item != nullptr; item = item->next) ++items;
    GxG::cameras->unlock();
    return items;
  }
};

// What the frames computed: the emitter holds its steady count of living particles (a dozen
// born and a dozen dying a frame), each where its motion can have taken it, and its draw is one
// batch of one quad per living particle.
void report(benchmark::State& state, Effect& effect, long allocated, long frames, const std::string& name) {
  const int live = effect.emitter->countLiving();
  state.counters["live"] = live;
  state.counters["allocs_per_frame"] = double(allocated) / double(std::max(frames, 1L));
  const int calls = effect.drawCalls();
  state.counters["draw_calls"] = calls;
  if (live < kParticles - 2 * kPerFrame || live > kParticles) state.SkipWithError("the emitter lost its steady count");
  // Speeds are at most 100 px/s for a life under 3 s: no particle is farther than 300 px away.
  double checksum = 0;
  for (const auto& member : effect.emitter->members) {
    if (member == nullptr || !member->get_exists()) continue;
    const double dx = member->get_x() - 360, dy = member->get_y() - 330;
    if (!(dx * dx + dy * dy <= 300.0 * 300)) state.SkipWithError("a particle moved farther than its speed allows");
    checksum += member->get_x() + member->get_y();
  }
  state.counters["position_sum"] = checksum;
  GxG::cameras->lock();
  effect.emitter->draw();
  std::size_t quads = 0;
  for (auto* item = GxG::camera->_drawStack._headOfDrawStack; item != nullptr; item = item->next)
    quads += static_cast<gx::graphics::tile::GxDrawQuadsItem*>(item)->rects.size() / 4;
  GxG::cameras->unlock();
  if (calls != 1 || quads != std::size_t(live)) state.SkipWithError("the draw is not one batch of every particle");
  bench::atMost(name + " draw_calls", calls, 1);
  bench::noAllocation(name + " allocs_per_frame", double(allocated), double(frames));
  bench::check(name + " steady_and_one_batch_of_all",
               live >= kParticles - 2 * kPerFrame && live <= kParticles && quads == std::size_t(live),
               bench::format("%d living", live));
}

void BM_EmitAndStep(benchmark::State& state) {
  Effect effect;
  long before = allocations.load(), frames = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    effect.step();
    ++frames;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Counted before the goals are stated: their names and lists are the benchmark's, not the frames'.
  const long allocated = allocations.load() - before;
  // The fastest call's mean frame.
  if (frames > 0) bench::atMost("emit_and_step ms_per_frame", seconds * 1e3 / double(frames), 0.5, "ms");
  report(state, effect, allocated, frames, "emit_and_step");
}

void BM_EmitStepAndDraw(benchmark::State& state) {
  Effect effect;
  // Two frames ahead: the canvas's lists take their room in the first draws.
  for (int i = 0; i < 2; ++i) {
    effect.step();
    effect.drawCalls();
  }
  long before = allocations.load(), frames = 0;
  for (auto _ : state) {
    effect.step();
    benchmark::DoNotOptimize(effect.drawCalls());
    ++frames;
  }
  const long allocated = allocations.load() - before;
  report(state, effect, allocated, frames, "emit_step_and_draw");
}

// The same life on bare structs: launch, range steps, motion with drag, death.
struct Bare {
  double x, y, vx, vy, ax, ay, dvx, dvy, alpha, dalpha, scale, dscale, age, life;
  bool alive;
};

void BM_PlainLoop(benchmark::State& state) {
  std::vector<Bare> ps(kParticles, Bare{});
  uint32_t seed = 7;
  auto rnd = [&seed](double a, double b) {
    seed = seed * 16807u % 2147483647u;
    return a + (b - a) * (seed / 2147483647.0);
  };
  auto launch = [&](Bare& p) {
    double r = rnd(-180, 180) * 3.141592653589793 / 180, s = rnd(40, 100), e = rnd(0, 10);
    p = Bare{360,
             330,
             std::cos(r) * s,
             std::sin(r) * s,
             0,
             0,
             (std::cos(r) * (e - s)),
             std::sin(r) * (e - s),
             1,
             -1,
             rnd(1, 2),
             rnd(0.2, 0.4),
             0,
             kLife,
             true};
    p.dscale -= p.scale;
  };
  auto frame = [&] {
    int launched = 0;
    for (Bare& p : ps)
      if (!p.alive && launched < kPerFrame) {
        launch(p);
        ++launched;
      }
    double d = kStep / kLife;
    for (Bare& p : ps) {
      if (!p.alive) continue;
      p.age += kStep;
      if (p.age >= p.life) {
        p.alive = false;
        continue;
      }
      p.vx += p.dvx * d;
      p.vy += p.dvy * d;
      p.alpha += p.dalpha * d;
      p.scale += p.dscale * d;
      p.vx -= std::copysign(std::min(std::abs(p.vx), 10 * kStep), p.vx);
      p.vy -= std::copysign(std::min(std::abs(p.vy), 10 * kStep), p.vy);
      p.x += p.vx * kStep;
      p.y += p.vy * kStep;
    }
  };
  for (int f = 0; f < 200; ++f) frame();
  for (auto _ : state) {
    frame();
    benchmark::DoNotOptimize(ps.data());
  }
  const auto live = std::count_if(ps.begin(), ps.end(), [](const Bare& p) { return p.alive; });
  state.counters["live"] = double(live);
  if (live < kParticles - 2 * kPerFrame || live > kParticles)
    state.SkipWithError("the plain loop lost its steady count");
}

double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

}  // namespace

// The machine may be shared: the minimum over repetitions is the figure to compare with the goal.
BENCHMARK(BM_EmitAndStep)->Repetitions(5)->ComputeStatistics("min", minimum)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmitStepAndDraw)->Repetitions(5)->ComputeStatistics("min", minimum)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoop)->Repetitions(5)->ComputeStatistics("min", minimum)->Unit(benchmark::kMicrosecond);
