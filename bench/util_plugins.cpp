// Per-step cost of the engine's plugins and signals: a dispatch, a tween manager
// step over many running tweens, and a timer manager step. None of them may
// allocate in a step where nothing ends (allocs_per_step must read 0), and each
// checks that its step did the work: every listener called, every tween
// updated, every timer still running.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gx/tweens/GxTweenManager.h"
#include "gx/tweens/misc/NumTween.h"
#include "gx/util/GxSignal.h"
#include "gx/util/GxTimer.h"
#include "gx/util/GxTimerManager.h"

#include "CountingNew.h"
#include "Goals.h"

namespace {

struct Counter {
  long n = 0;
  void hit() { ++n; }
};

void allocationsPerStep(benchmark::State& state, long before, const char* name) {
  const double made = double(bench::allocations.load() - before);  // before the counters allocate
  state.counters["allocs_per_step"] = made / double(std::max<int64_t>(1, state.iterations()));
  bench::noAllocation(std::string(name) + "/" + std::to_string(state.range(0)) + " allocs_per_step", made,
                      double(state.iterations()));
}

void BM_SignalDispatch(benchmark::State& state) {
  gx::util::GxSignal0 signal;
  std::vector<Counter> counters(static_cast<size_t>(state.range(0)));
  for (Counter& c : counters) signal.add(gx::util::GxListener<>::bind(&c, &Counter::hit));
  signal.dispatch();
  long before = bench::allocations.load();
  for (auto _ : state) signal.dispatch();
  allocationsPerStep(state, before, "signal_dispatch");
  for (const Counter& c : counters)
    if (c.n != state.iterations() + 1) state.SkipWithError("a listener missed a dispatch");
}

void BM_TweenManagerStep(benchmark::State& state) {
  gx::tweens::GxTweenManager manager;
  long updates = 0;
  for (int i = 0; i < state.range(0); ++i) {
    manager.num(0, 1, 1e9, {.type = gx::tweens::GxTween::LOOP}, [&updates](double) { ++updates; });
  }
  manager.update(1.0 / 60);
  updates = 0;
  long before = bench::allocations.load();
  for (auto _ : state) manager.update(1.0 / 60);
  allocationsPerStep(state, before, "tween_manager_step");
  if (updates != state.iterations() * state.range(0)) state.SkipWithError("a tween missed a step");
  manager.clear();
}

void BM_TimerManagerStep(benchmark::State& state) {
  gx::util::GxTimerManager manager;
  std::vector<std::unique_ptr<gx::util::GxTimer>> timers;
  for (int i = 0; i < state.range(0); ++i) {
    timers.push_back(std::make_unique<gx::util::GxTimer>(&manager));
    timers.back()->start(1e9, nullptr, 0);
  }
  manager.update(1.0 / 60);
  long before = bench::allocations.load();
  for (auto _ : state) manager.update(1.0 / 60);
  allocationsPerStep(state, before, "timer_manager_step");
  for (const auto& timer : timers)
    if (timer->finished || !timer->active) state.SkipWithError("a timer stopped");
  timers.clear();
}

void minOfFive(benchmark::internal::Benchmark* b) {
  b->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

}  // namespace

BENCHMARK(BM_SignalDispatch)->Arg(2)->Arg(16)->Apply(minOfFive);
BENCHMARK(BM_TweenManagerStep)->Arg(16)->Arg(256)->Apply(minOfFive);
BENCHMARK(BM_TimerManagerStep)->Arg(16)->Arg(256)->Apply(minOfFive);
