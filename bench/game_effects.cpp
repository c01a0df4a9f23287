// The heaviest effect moment of a boss fight: in one play frame the boss
// appears (spiral, sparks, low frame-rate notice off) while 64 enemies
// explode (sparks, an explosion animation and sounds each), and the effects'
// members of the play state then update once. Goal: under 0.5 ms for that
// frame on one core (Release), nothing allocated. The frame after it, with
// everything launched still alive, is measured beside it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "actor/Effect.h"
#include "bloc/Utility.h"
#include "bloc/Vector.h"
#include "game/Effects.h"
#include "game/SoundOrganizer.h"
#include "gx/GxCamera.h"
#include "gx/GxG.h"
#include "gx/GxState.h"
#include "gx/graphics/BitmapFrontEnd.h"
#include "gx/graphics/GxRenderMode.h"

#include "CountingNew.h"
#include "Goals.h"
#include "support/embedded_assets.h"

namespace {

using game::Effects;

constexpr int kExplosions = 64;
constexpr double kStep = 1.0 / 60;

// A play state without a player: the life displays stay where they are.
class BenchPlayState final : public gx::GxState, public actor::IPlayState {
 public:
  void gameOver(double) override {}
  void clearStage() override {}
  actor::ActorArmy* playerArmy() override { return nullptr; }
};

struct Stage {
  gx::graphics::BitmapFrontEnd cache;
  game::SoundOrganizer organizer;
  BenchPlayState state;
  std::vector<bloc::Vector> places = std::vector<bloc::Vector>(kExplosions);

  Stage() {
    test_support::useEmbeddedAssets();
    gx::GxG::initStatics();
    gx::GxG::random->resetSeed(7);
    gx::graphics::GxRenderMode::tile = true;
    gx::graphics::BitmapFrontEnd::setCurrent(&cache);
    bloc::initRuntime();
    Effects::initialize(&state, &organizer);
    Effects::addBackEffectsToState(state);
    Effects::addFrontEffectsToState(state);
    for (int i = 0; i < kExplosions; ++i) places[std::size_t(i)].setCartesian(-300 + 9.5 * i, -200 + (i % 8) * 40);
    // The first frame sets up the emitters' walks over their members.
    emitAll();
    state.update(kStep);
  }
  ~Stage() {
    state.clear();
    Effects::release();
  }

  void emitAll() {
    bloc::Vector* home = bloc::Vector::weak();
    home->setCartesian(0, -330);
    Effects::bossPreAppearanceEffect->emit(*home);
    home = bloc::Vector::weak();
    home->setCartesian(0, -330);
    Effects::bossPostAppearanceEffect->emit(*home);
    for (bloc::Vector& at : places) Effects::smallEnemyDestructionEffect->emit(at);
  }

  int living() {
    int count = 0;
    for (const auto& effect : Effects::all())
      if (auto* e = dynamic_cast<game::effect_detail::EmitterEffect*>(effect.get()))
        count += std::max(e->emitter->countLiving(), 0);
    return count;
  }
};

// 150 appearance sparks, 64 x (15 + 5) enemy sparks, 64 explosions.
constexpr int kExpectedLiving = 150 + kExplosions * 20 + kExplosions;

void report(benchmark::State& state, Stage& stage, long allocated, long frames, double seconds, bool afterEmission) {
  const int living = stage.living();
  state.counters["living"] = living;
  state.counters["allocs_per_frame"] = double(allocated) / double(std::max(frames, 1L));
  if (living != kExpectedLiving) state.SkipWithError("the frame launched a different number of particles");
  const std::string name = afterEmission ? "frame_after" : "boss_appearance_with_64_explosions";
  // The emission frame's time over the calls of this benchmark (the fastest call's mean).
  if (!afterEmission && frames > 0) bench::atMost(name + " ms_per_frame", seconds * 1e3 / double(frames), 0.5, "ms");
  bench::check(name + " launched_particles", living == kExpectedLiving,
               bench::format("%d of %d living", living, kExpectedLiving));
  bench::noAllocation(name + " allocs_per_frame", double(allocated), double(frames));
}

// One timed frame per iteration after everything was killed: the emission
// frame itself, or (afterEmission) the frame that follows it.
void measure(benchmark::State& state, bool afterEmission) {
  Stage stage;
  long allocated = 0, frames = 0;
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Effects::killAllEffects();
    if (afterEmission) {
      stage.emitAll();
      stage.state.update(kStep);
    }
    bench::ThreadAllocations frameAllocations;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    if (!afterEmission) stage.emitAll();
    stage.state.update(kStep);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    allocated += frameAllocations.stop();
    ++frames;
  }
  report(state, stage, allocated, frames, seconds, afterEmission);
}

void BM_BossAppearanceWith64Explosions(benchmark::State& state) { measure(state, false); }
void BM_FrameAfter(benchmark::State& state) { measure(state, true); }

double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

}  // namespace

// The machine may be shared: the minimum over repetitions is the figure to compare with the goal.
BENCHMARK(BM_BossAppearanceWith64Explosions)
    ->Repetitions(5)
    ->ComputeStatistics("min", minimum)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameAfter)->Repetitions(5)->ComputeStatistics("min", minimum)->Unit(benchmark::kMicrosecond);
