// Per-step cost of the engine's plugins and signals: a dispatch, a tween manager
// step over many running tweens, and a timer manager step. None of them should
// allocate in a step where nothing ends.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "gx/tweens/GxTweenManager.h"
#include "gx/tweens/misc/NumTween.h"
#include "gx/util/GxSignal.h"
#include "gx/util/GxTimer.h"
#include "gx/util/GxTimerManager.h"

namespace {

struct Counter {
  long n = 0;
  void hit() { ++n; }
};

void BM_SignalDispatch(benchmark::State& state) {
  gx::util::GxSignal0 signal;
  std::vector<Counter> counters(static_cast<size_t>(state.range(0)));
  for (Counter& c : counters) signal.add(gx::util::GxListener<>::bind(&c, &Counter::hit));
  for (auto _ : state) signal.dispatch();
  benchmark::DoNotOptimize(counters.front().n);
}
BENCHMARK(BM_SignalDispatch)->Arg(2)->Arg(16);

void BM_TweenManagerStep(benchmark::State& state) {
  gx::tweens::GxTweenManager manager;
  double sink = 0;
  for (int i = 0; i < state.range(0); ++i) {
    manager.num(0, 1, 1e9, {.type = gx::tweens::GxTween::LOOP}, [&sink](double v) { sink += v; });
  }
  for (auto _ : state) manager.update(1.0 / 60);
  benchmark::DoNotOptimize(sink);
  manager.clear();
}
BENCHMARK(BM_TweenManagerStep)->Arg(16)->Arg(256);

void BM_TimerManagerStep(benchmark::State& state) {
  gx::util::GxTimerManager manager;
  std::vector<std::unique_ptr<gx::util::GxTimer>> timers;
  for (int i = 0; i < state.range(0); ++i) {
    timers.push_back(std::make_unique<gx::util::GxTimer>(&manager));
    timers.back()->start(1e9, nullptr, 0);
  }
  for (auto _ : state) manager.update(1.0 / 60);
  timers.clear();
}
BENCHMARK(BM_TimerManagerStep)->Arg(16)->Arg(256);

}  // namespace
