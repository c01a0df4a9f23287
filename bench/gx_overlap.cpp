// One overlap test of 2,048 moving boxes against 1 and against 128 targets in a
// 640 x 930 world divided 4 times. Goal: at most 0.3 ms per test on one core,
// and no allocation per test once the free lists are warm (the allocs_per_test
// counter must read 0).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "gx/GxG.h"
#include "gx/GxObject.h"
#include "gx/group/GxTypedGroup.h"

#include "CountingNew.h"

using bench::allocations;

namespace {

using gx::GxG;
using gx::GxObject;
using gx::group::GxTypedGroup;

void fill(GxTypedGroup<GxObject>& group, int count, double size, std::mt19937& rng) {
  std::uniform_real_distribution<double> x(-320, 320 - size), y(-465, 465 - size), speed(-240, 240);
  for (int i = 0; i < count; ++i) {
    auto* o = group.add(std::make_unique<GxObject>(x(rng), y(rng), size, size));
    o->velocity->set(speed(rng), speed(rng));
  }
}

// Moves every box one step, bouncing off the world's edges.
void step(GxTypedGroup<GxObject>& group) {
  for (GxObject* o : group.members) {
    o->update(1.0 / 60);
    if (o->get_x() < -320 || o->get_x() + o->get_width() > 320) o->velocity->set_x(-o->velocity->get_x());
    if (o->get_y() < -465 || o->get_y() + o->get_height() > 465) o->velocity->set_y(-o->velocity->get_y());
  }
}

void BM_Overlap(benchmark::State& state) {
  GxG::initStatics();
  GxG::worldBounds->x = -320;
  GxG::worldBounds->y = -465;
  GxG::worldBounds->width = 640;
  GxG::worldBounds->height = 930;
  GxG::worldDivisions = 4;
  std::mt19937 rng(42);
  GxTypedGroup<GxObject> bullets;
  GxTypedGroup<GxObject> targets;
  fill(bullets, 2048, 8, rng);
  fill(targets, int(state.range(0)), 32, rng);
  long hits = 0;
  GxG::NotifyCallback notify = [&hits](GxObject*, GxObject*) { ++hits; };
  step(bullets);
  step(targets);
  GxG::overlap(&bullets, &targets, notify);  // warms the free lists

  long allocated = 0;
  for (auto _ : state) {
    step(bullets);  // not timed: only the overlap test is
    step(targets);
    long before = allocations.load();
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(GxG::overlap(&bullets, &targets, notify));
    auto end = std::chrono::steady_clock::now();
    allocated += allocations.load() - before;
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.counters["allocs_per_test"] = benchmark::Counter(double(allocated), benchmark::Counter::kAvgIterations);
  state.counters["hits_per_test"] = benchmark::Counter(double(hits), benchmark::Counter::kAvgIterations);
}

}  // namespace

// The machine may be shared: the minimum over repetitions is the figure to
// compare with the goal.
BENCHMARK(BM_Overlap)
    ->Arg(1)
    ->Arg(128)
    ->UseManualTime()
    ->Repetitions(5)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMicrosecond);
