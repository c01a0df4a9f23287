// One overlap test of moving bullets (8 x 8) against moving targets (32 x 32) in
// a 640 x 930 world divided 4 times, the game's most frequent test (every enemy
// bullet against the player's ship, the player's shots against the enemies).
// Beside it runs a plain loop over the same boxes (hulls measured from the same
// objects, every bullet against every target); both must find the same pairs.
// Goals: many against few (2,048 x 1, 256 x 129) at most 1.2 times the plain
// loop; 2,048 x 128 at most 150 us; 8,192 x 512 growing with the hits rather
// than with the number of pairs (read: below the plain loop, which tests every pair); no allocation once warm
// (allocs_after_first counts from the second measured test; the first test's are reported apart).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gx/GxG.h"
#include "gx/GxObject.h"
#include "gx/group/GxTypedGroup.h"
#include "gx/math/GxPoint.h"

#include "CountingNew.h"
#include "Goals.h"

namespace {

using gx::GxG;
using gx::GxObject;
using gx::group::GxTypedGroup;
using Pair = std::pair<GxObject*, GxObject*>;
using Clock = std::chrono::steady_clock;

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

struct Box {
  GxObject* object;
  double left, top, right, bottom;
};

Box hull(GxObject* o) {
  double x = o->get_x(), y = o->get_y(), lastX = o->last->get_x(), lastY = o->last->get_y();
  double left = std::min(x, lastX), top = std::min(y, lastY);
  return {o, left, top, left + o->get_width() + std::abs(x - lastX), top + o->get_height() + std::abs(y - lastY)};
}

// What a caller would write without the engine: measure the targets once, then
// test every bullet against each of them.
void plainLoop(GxTypedGroup<GxObject>& bullets, GxTypedGroup<GxObject>& targets, std::vector<Box>& boxes,
               std::vector<Pair>& pairs) {
  boxes.clear();
  for (GxObject* t : targets.members)
    if (t->get_exists() && t->get_allowCollisions() != 0) boxes.push_back(hull(t));
  for (GxObject* b : bullets.members) {
    if (!b->get_exists() || b->get_allowCollisions() == 0) continue;
    Box h = hull(b);
    for (const Box& t : boxes)
      if (t.right > h.left && h.right > t.left && t.bottom > h.top && h.bottom > t.top) pairs.emplace_back(b, t.object);
  }
}

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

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
  fill(bullets, int(state.range(0)), 8, rng);
  fill(targets, int(state.range(1)), 32, rng);
  std::vector<Pair> found, expected;
  std::vector<Box> boxes;
  found.reserve(1 << 16);
  expected.reserve(1 << 16);
  boxes.reserve(std::size_t(state.range(1)));
  GxG::NotifyCallback notify = [&found](GxObject* a, GxObject* b) { found.emplace_back(a, b); };

  long tests = 0, hits = 0, firstAllocs = -1, laterAllocs = 0;
  double plainSeconds = 0, overlapSeconds = 0;
  for (auto _ : state) {
    step(bullets);  // not timed: only the overlap test and the plain loop are
    step(targets);
    found.clear();
    expected.clear();
    // Alternate which of the two runs first, so neither always finds the
    // objects in the cache.
    Clock::time_point start, end, plainStart, plainEnd;
    auto runPlain = [&] {
      plainStart = Clock::now();
      plainLoop(bullets, targets, boxes, expected);
      plainEnd = Clock::now();
      benchmark::DoNotOptimize(expected.data());
    };
    if (tests % 2 == 1) runPlain();
    bench::ThreadAllocations testAllocations;
    start = Clock::now();
    benchmark::DoNotOptimize(GxG::overlap(&bullets, &targets, notify));
    end = Clock::now();
    const long made = testAllocations.stop();
    if (firstAllocs < 0)
      firstAllocs = made;
    else
      laterAllocs += made;
    if (tests % 2 == 0) runPlain();
    state.SetIterationTime(seconds(start, end));
    overlapSeconds += seconds(start, end);
    plainSeconds += seconds(plainStart, plainEnd);
    ++tests;
    hits += long(found.size());
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    if (found != expected) {
      state.SkipWithError("the overlap test and the plain loop found different pairs");
      break;
    }
  }
  if (hits == 0) state.SkipWithError("no pairs found: nothing was measured");
  state.counters["plain_us"] = benchmark::Counter(plainSeconds * 1e6 / double(tests));
  state.counters["ratio_to_plain"] = benchmark::Counter(overlapSeconds / plainSeconds);
  state.counters["hits_per_test"] = benchmark::Counter(double(hits) / double(tests));
  state.counters["allocs_first"] = benchmark::Counter(double(firstAllocs));
  state.counters["allocs_after_first"] = benchmark::Counter(double(laterAllocs));

  const long bulletCount = long(state.range(0)), targetCount = long(state.range(1));
  const std::string name = "overlap/" + std::to_string(bulletCount) + "x" + std::to_string(targetCount);
  const double us = overlapSeconds * 1e6 / double(std::max(tests, 1L));
  const std::string figures =
      bench::format("%.1f us, plain %.1f us", us, plainSeconds * 1e6 / double(std::max(tests, 1L)));
  if (targetCount == 1 || bulletCount == 256)
    bench::atMost(name + " ratio_to_plain", overlapSeconds / plainSeconds, 1.2, "x", figures);
  if (bulletCount == 2048 && targetCount == 128) bench::atMost(name + " us_per_test", us, 150, "us");
  // Growing with the hits: below the plain loop, which tests every pair.
  if (bulletCount == 8192) bench::atMost(name + " ratio_to_plain", overlapSeconds / plainSeconds, 1.0, "x", figures);
  bench::noAllocation(name + " allocs_after_first", double(laterAllocs), double(std::max(0L, tests - 1)));
  bench::check(name + " same_pairs_as_plain", hits > 0 && found == expected);
}

}  // namespace

// The machine may be shared: the minimum over repetitions is the figure to
// compare with the goals.
BENCHMARK(BM_Overlap)
    ->ArgNames({"bullets", "targets"})
    ->Args({2048, 1})
    ->Args({256, 129})
    ->Args({2048, 128})
    ->Args({8192, 512})
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMicrosecond);
