// Cost of one actor's pattern step: 2,048 actors each running a fire-and-turn
// pattern (a turning velocity, a shot direction that sweeps, a shot and a
// one-frame wait in an endless loop) for 600 frames.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bloc/Utility.h"
#include "bloc/element/Action.h"
#include "bloc/element/Control.h"
#include "bloc/element/OperandFactory.h"
#include "bloc/testing/TestActor.h"
#include "minscript/Parser.h"

namespace {

using namespace bloc;
using namespace bloc::element;

PatternPtr wrapPattern(ElementPtr top) {
  auto p = std::make_shared<AnonymousPattern>(top);
  top->parentElement = p.get();
  return p;
}

PatternPtr fireAndTurn() {
  minscript::Parser parser;
  auto num = [](double v) { return std::make_shared<ConstantExpression>(v); };
  std::vector<ElementPtr> body = {
      createAngleElement(ElementName::shot_direction_element, Operation::add_operation,
                         std::make_shared<PolinomialExpression>(parser.parseString("10 + math.randomSigned(2)")), 0),
      std::make_shared<Fire>(Utility::NULL_PATTERN, false, false, "default"),
      std::make_shared<Wait>(num(1)),
  };
  auto loopBody = std::make_shared<Sequence>(body);
  for (auto& c : body) c->parentElement = loopBody.get();
  auto endless = std::make_shared<Endless>(wrapPattern(loopBody));
  endless->pattern().parentElement = endless.get();
  std::vector<ElementPtr> top = {
      createAngularVelocityElement(ElementName::direction_angular_velocity_element, Operation::set_operation, num(1),
                                   0),
      createLengthElement(ElementName::shot_speed_element, Operation::set_operation, num(3), 0), endless};
  auto root = std::make_shared<Sequence>(top);
  for (auto& c : top) c->parentElement = root.get();
  return wrapPattern(root);
}

void BM_ActorStep(benchmark::State& state) {
  initRuntime();
  constexpr int kActors = 2048;
  constexpr int kFrames = 600;
  PatternPtr pattern = fireAndTurn();
  std::vector<std::unique_ptr<testing::TestActor>> actors;
  for (int i = 0; i < kActors; ++i) {
    actors.push_back(std::make_unique<testing::TestActor>());
    actors.back()->velocity.setPolar(2, 0);
  }
  for (auto _ : state) {
    for (auto& a : actors) a->start(pattern);
    for (int f = 0; f < kFrames; ++f)
      for (auto& a : actors) a->step();
  }
  state.SetItemsProcessed(state.iterations() * kActors * kFrames);
  state.counters["ns_per_actor_step"] = benchmark::Counter(static_cast<double>(state.iterations()) * kActors * kFrames,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ActorStep)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
