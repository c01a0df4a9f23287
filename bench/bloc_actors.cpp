// Cost of one actor's pattern step, for four patterns at 512, 2,048 and 8,192
// actors, each run for 600 frames:
//   fire_and_turn: a turning velocity, a shot direction that sweeps, a shot and
//                  a one-frame wait in an endless loop;
//   turn_and_speed: the direction turned and the speed raised every frame;
//   wait_only: an endless loop around a long wait;
//   change_over_frames: the commonest motion of the game's bullets, written
//                  as a pattern file writes it: in an endless loop, the
//                  direction turned by a random amount and the speed set to a
//                  random value, both spread over 9 frames, side by side.
// Beside each runs a plain loop doing the same arithmetic as the pattern step
// on a struct array (the velocity kept as length and angle, turned and sped up
// by adding to them, its cartesian form computed once per move; the shot
// direction summed with the same random draw; the wait counted down; a change
// over frames split into its steps when it starts, with the same random
// draws), and the final positions of both must agree. Reported: ns per actor step (minimum of
// the repetitions, by the wall clock and by the thread's processor time), its
// ratio to the plain loop (by both), bytes held per actor (pooled guns included) and
// allocations per step after the first frame. The actors are made one by one
// with make_unique, as the game's armies make theirs, and so land in the
// actors' slabs as the game's do.
// Also reported: the processor time per step over the same pattern's at 512
// actors (growth_from_512).
// Goals at 2,048 actors: fire_and_turn <= 100 ns, turn_and_speed <= 40 ns,
// wait_only <= 15 ns; change_over_frames at most 2.0 times its plain loop at
// 2,048 and 8,192; the cost at 8,192 at most 1.2 times the cost at 512; at
// most 2 KB per actor; no allocation per step.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bloc/BlocMath.h"
#include "bloc/Gun.h"
#include "bloc/Utility.h"
#include "bloc/element/Action.h"
#include "bloc/element/Control.h"
#include "bloc/element/OperandFactory.h"
#include "bloc/parser/ElementArgument.h"
#include "bloc/testing/TestActor.h"
#include "bloc/testing/Trees.h"
#include "hostkit/memory/GxSlab.h"
#include "minscript/Parser.h"
#include "value/Yaml.h"

#include "CountingNew.h"
#include "Goals.h"

namespace {

using namespace bloc;
using namespace bloc::element;
using Clock = std::chrono::steady_clock;

constexpr int kFrames = 600;

using testing::trees::num;

PatternPtr wrapPattern(ElementPtr top) { return testing::trees::pattern(std::move(top)); }
ElementPtr sequence(std::vector<ElementPtr> children) { return testing::trees::seq(std::move(children)); }
ElementPtr endless(std::vector<ElementPtr> body) { return testing::trees::endless(sequence(std::move(body))); }

enum Kind { kFireAndTurn, kTurnAndSpeed, kWaitOnly, kChangeOverFrames };
constexpr int kKinds = 4;

// The change over frames as a pattern file gives it.
constexpr const char* kChangeOverFramesText = R"yaml({endless: [{parallel: [
    {direction: [add, "5 + math.random() * 10", 9]},
    {speed: [set, "1 + math.random()", 9]}]}]})yaml";

PatternPtr makePattern(Kind kind) {
  minscript::Parser parser;
  switch (kind) {
    case kFireAndTurn:
      return wrapPattern(sequence({
          createAngularVelocityElement(ElementName::direction_angular_velocity_element, Operation::set_operation,
                                       num(1), 0),
          createLengthElement(ElementName::shot_speed_element, Operation::set_operation, num(3), 0),
          endless({
              createAngleElement(
                  ElementName::shot_direction_element, Operation::add_operation,
                  std::make_shared<PolinomialExpression>(parser.parseString("10 + math.randomSigned(2)")), 0),
              std::make_shared<Fire>(Utility::NULL_PATTERN, false, false, "default"),
              std::make_shared<Wait>(num(1)),
          }),
      }));
    case kTurnAndSpeed:
      return wrapPattern(endless({
          createAngleElement(ElementName::direction_element, Operation::add_operation, num(1), 0),
          createLengthElement(ElementName::speed_element, Operation::add_operation, num(0.001), 0),
          std::make_shared<Wait>(num(1)),
      }));
    case kWaitOnly: return wrapPattern(endless({std::make_shared<Wait>(num(1000))}));
    case kChangeOverFrames:
      return wrapPattern(
          parser::ElementArgumentBuilder::build(value::Yaml::parse(kChangeOverFramesText))->createElement());
  }
  return nullptr;
}

// The plain loop's actor. Its velocity is kept as a length and an angle, as
// the pattern's vector keeps it after a turn: a turn or a change of speed
// adds to one of them, and the move computes the cartesian form from both.
struct Plain {
  double x = 0, y = 0, length = 2, angle = 0, vx = 2, vy = 0, shotDirection = 0;
  int wait = 0;
  // The change over frames: its steps of turn and of speed, and the steps taken.
  double turnStep = 0, speedStep = 0;
  int steps = 0;
};

// The change over 9 frames takes 10 steps.
constexpr int kChangeSteps = 10;

void move(Plain& a) {
  a.vx = a.length * std::cos(a.angle);
  a.vy = a.length * std::sin(a.angle);
  a.x += a.vx;
  a.y += a.vy;
}

void plainFrame(Kind kind, std::vector<Plain>& actors) {
  const value::Value two(2);
  for (Plain& a : actors) {
    switch (kind) {
      case kFireAndTurn:
        a.shotDirection += (10 + BlocMath::randomSigned(two)) * Utility::TO_RADIANS;
        a.angle += 1 * Utility::TO_RADIANS;
        move(a);
        break;
      case kTurnAndSpeed:
        a.angle += 1 * Utility::TO_RADIANS;
        a.length += 0.001;
        move(a);
        break;
      case kWaitOnly:
        if (--a.wait <= 0) a.wait = 1000;
        a.x += a.vx;
        a.y += a.vy;
        break;
      case kChangeOverFrames:
        // The step that ends one change is followed in the same frame by the
        // first step of the next.
        for (;;) {
          if (a.steps == 0) {
            a.turnStep = (5 + BlocMath::draw() * 10) * Utility::TO_RADIANS / kChangeSteps;
            a.speedStep = (1 + BlocMath::draw() - a.length) / kChangeSteps;
          }
          a.angle += a.turnStep;
          a.length += a.speedStep;
          if (++a.steps < kChangeSteps) break;
          a.steps = 0;
        }
        move(a);
        break;
    }
  }
}

// Seconds this thread has run: on a shared machine the time it waited for a
// processor is left out, which the wall clock counts.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Bytes the actors hold: what the heap holds, from the counting allocator's
// own bookkeeping, with the slabs the actors are made in counted by the slots
// handed out of them rather than by their blocks.
long liveBytes() {
  hostkit::memory::GxSlab::Usage slabs = hostkit::memory::GxSlab::sharedUsage();
  return bench::liveBytes.load() - long(slabs.blockBytes) + long(slabs.liveBytes);
}

void BM_ActorStep(benchmark::State& state, Kind kind) {
  initRuntime();
  const int count = int(state.range(0));
  PatternPtr pattern = makePattern(kind);
  std::vector<std::unique_ptr<testing::TestActor>> actors;
  std::vector<Plain> plain(std::size_t(count), Plain{});
  double best = 1e300, bestCpu = 1e300, bestPlain = 1e300, bestPlainCpu = 1e300, bytesPerActor = 0;
  long allocs = 0, steps = 0;
  double positionDifference = 0;
  // Both sides draw the same random numbers in the same order.
  auto seedRandom = [] {
    BlocMath::setRandomSource([seed = std::uint32_t(2024)]() mutable { return seed = seed * 1664525u + 1013904223u; });
  };
  for (auto _ : state) {
    actors.clear();
    seedRandom();
    long before = liveBytes();
    for (int i = 0; i < count; ++i) {
      actors.push_back(std::make_unique<testing::TestActor>());
      actors.back()->velocity.setPolar(2, 0);
      actors.back()->start(pattern);
    }
    for (auto& a : actors) a->step();  // first frame: records made
    // The heap's growth plus the guns the actors hold from the shared pool.
    std::size_t guns = 0;
    for (auto& a : actors) guns += a->pooledGunCount();
    bytesPerActor = (double(liveBytes() - before) + double(guns * sizeof(Gun))) / count;
    long allocsBefore = bench::allocations.load();
    auto start = Clock::now();
    double cpuStart = threadSeconds();
    for (int f = 1; f < kFrames; ++f)
      for (auto& a : actors) a->step();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    bestCpu = std::min(bestCpu, threadSeconds() - cpuStart);
    allocs += bench::allocations.load() - allocsBefore;
    steps += long(count) * (kFrames - 1);
    best = std::min(best, elapsed);

    std::fill(plain.begin(), plain.end(), Plain{});
    seedRandom();
    plainFrame(kind, plain);
    auto plainStart = Clock::now();
    double plainCpuStart = threadSeconds();
    for (int f = 1; f < kFrames; ++f) plainFrame(kind, plain);
    bestPlainCpu = std::min(bestPlainCpu, threadSeconds() - plainCpuStart);
    bestPlain = std::min(bestPlain, std::chrono::duration<double>(Clock::now() - plainStart).count());
    state.SetIterationTime(elapsed);

    double sum = 0, plainSum = 0;
    for (auto& a : actors) sum += a->position.get_x() + 2 * a->position.get_y();
    for (Plain& p : plain) plainSum += p.x + 2 * p.y;
    positionDifference = std::max(positionDifference, std::fabs(sum - plainSum) / std::max(1.0, std::fabs(plainSum)));
    if (!(std::fabs(sum - plainSum) <= 1e-6 * std::max(1.0, std::fabs(plainSum)))) {
      state.SkipWithError("the actors' final positions differ from the plain loop's");
      break;
    }
  }
  const double stepsPerRun = double(count) * (kFrames - 1);
  // The growth of the cost per step with the number of actors: this run's
  // processor time per step over the same pattern's at 512 actors.
  static double cpuAt512[kKinds] = {};
  const double cpuPerStep = bestCpu * 1e9 / stepsPerRun;
  if (count == 512) cpuAt512[kind] = cpuPerStep;
  if (cpuAt512[kind] > 0) state.counters["growth_from_512"] = cpuPerStep / cpuAt512[kind];
  state.counters["ns_per_step"] = best * 1e9 / stepsPerRun;
  state.counters["cpu_ns_per_step"] = bestCpu * 1e9 / stepsPerRun;
  state.counters["plain_ns_per_step"] = bestPlain * 1e9 / stepsPerRun;
  state.counters["ratio_to_plain"] = best / bestPlain;
  state.counters["cpu_ratio_to_plain"] = bestCpu / bestPlainCpu;
  state.counters["bytes_per_actor"] = bytesPerActor;
  state.counters["allocs_per_step"] = double(allocs) / double(std::max(1L, steps));

  static constexpr const char* kNames[kKinds] = {"fire_and_turn", "turn_and_speed", "wait_only", "change_over_frames"};
  const std::string name = std::string(kNames[kind]) + "/" + std::to_string(count);
  const double ns = best * 1e9 / stepsPerRun, plainNs = bestPlain * 1e9 / stepsPerRun;
  static constexpr double kNsGoal[kKinds] = {100, 40, 15, 0};
  if (count == 2048 && kNsGoal[kind] > 0) bench::atMost(name + " ns_per_step", ns, kNsGoal[kind], "ns");
  if (kind == kChangeOverFrames && count >= 2048)
    bench::atMost(name + " ratio_to_plain", best / bestPlain, 2.0, "x",
                  bench::format("%.1f ns, plain loop %.1f ns; by processor time %.1f ns, %.1f ns: %.2fx", ns, plainNs,
                                bestCpu * 1e9 / stepsPerRun, bestPlainCpu * 1e9 / stepsPerRun, bestCpu / bestPlainCpu));
  if (count == 8192 && cpuAt512[kind] > 0)
    bench::atMost(name + " growth_from_512", cpuPerStep / cpuAt512[kind], 1.2, "x");
  bench::atMost(name + " positions_vs_plain", positionDifference, 1e-6, "rel", "the final positions' sums");
  bench::atMost(name + " bytes_per_actor", bytesPerActor, 2048, "B");
  bench::noAllocation(name + " allocs_per_step", double(allocs), double(steps));
}

void args(benchmark::internal::Benchmark* b) {
  b->Arg(512)->Arg(2048)->Arg(8192)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

// Each benchmark runs 5 repetitions itself and reports the fastest.
BENCHMARK_CAPTURE(BM_ActorStep, fire_and_turn, kFireAndTurn)->Apply(args);
BENCHMARK_CAPTURE(BM_ActorStep, turn_and_speed, kTurnAndSpeed)->Apply(args);
BENCHMARK_CAPTURE(BM_ActorStep, wait_only, kWaitOnly)->Apply(args);
BENCHMARK_CAPTURE(BM_ActorStep, change_over_frames, kChangeOverFrames)->Apply(args);
