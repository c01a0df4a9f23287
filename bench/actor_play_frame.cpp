// One play frame of the armies: the enemies' army full (128 agents aiming
// spreads of shots at the player; 2,048 bullets, the pool run dry) and the
// player's ship firing, with every actor's behaviours, patterns, motion, the
// overlap tests and the frame's deaths and births. 600 frames per repetition
// after a warm-up. Goal: at most 1 ms per frame on one core and no allocation
// per frame in the steady state: allocs_per_frame is the mean over a
// repetition's frames, and its _mean row, the mean over all frames of all
// repetitions, must read 0 (a frame that allocates once in a thousand reads 0
// in the _min row when one repetition misses it).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "CountingNew.h"
#include "actor/ActorArmy.h"
#include "actor/ActorObserver.h"
#include "actor/Effect.h"
#include "actor/PlayerAgent.h"
#include "actor/UserInputState.h"
#include "actor/behavior/Behaviors.h"
#include "bloc/Utility.h"
#include "bloc/parser/Parser.h"
#include "gx/GxG.h"
#include "gx/GxState.h"
#include "support/play_field.h"

using bench::allocations;

namespace {

using namespace actor;
using namespace actor::behavior;

constexpr double DEG = bloc::Utility::TO_RADIANS;

const char* PATTERNS = R"(
patterns:
  enemy:
    - wait: 'math.randomInt(20)'
    - endless:
        - shot_velocity: [set, '2.5 + math.random(1)', 'this.direction_to_target - 24']
        - loop: {count: 5, pattern: [{fire: }, {shot_direction: [add, 12]}]}
        - wait: 10
  player:
    - endless:
        - if:
            command: fire
            then:
              - shot_velocity: [set, 24, 0]
              - shot_position: [set, 8, -90]
              - fire:
              - shot_position: [set, 8, 90]
              - fire:
        - wait: 2
)";

struct World {
  gx::GxState state;
  ActorObserver observer;
  EventManager events;
  UserInputState input;
  std::unique_ptr<ActorArmy> player;
  std::unique_ptr<ActorArmy> enemy;
  PlayerAgent* ship = nullptr;

  World() {
    test_support::preparePlayField();
    test_support::buildPatterns(PATTERNS, "bench");
    input.isShooting = true;

    auto target = std::make_shared<SetAnyAsTarget>();
    auto byVelocity = std::make_shared<RotateByVelocityDirection>();
    auto byMoveDirection = std::make_shared<RotateByMoveDirection>();
    auto spin = std::make_shared<RotateByMove>(17, 10 * DEG, 1 * DEG);
    auto playerShotsOut = std::make_shared<DieOutOfWorld>(50, 50, 50, 50);
    auto agentsOut = std::make_shared<DieOutOfWorld>(300, 50, 100, 100);
    auto enemyShotsOut = std::make_shared<DieOutOfWorld>(150, 50, 50, 50);
    auto shot = std::make_shared<ManualShot>(input);

    player = std::make_unique<ActorArmy>(
        &state, &observer, &events, 1, 256,
        [&] {
          auto s = std::make_unique<PlayerAgent>();
          s->setHitbox(4, 4);
          // The ship never runs out of lives here.
          s->onDied = [ship = s.get()] { ship->lifeStock = 3; };
          s->_behaviorList = {shot, target};
          s->_postBehaviorList = {spin};
          return s;
        },
        [&] {
          auto b = std::make_unique<Bullet>();
          b->setHitbox(12, 24);
          b->_behaviorList = {target};
          b->_postBehaviorList = {playerShotsOut, byVelocity};
          return b;
        });
    enemy = std::make_unique<ActorArmy>(
        &state, &observer, &events, 128, 2048,
        [&] {
          auto a = std::make_unique<Agent>();
          a->setHitbox(32, 32);
          a->setMaxHealth(ActorArmy::BREAKING_DAMAGE);
          a->_behaviorList = {target};
          a->_postBehaviorList = {agentsOut, spin};
          return a;
        },
        [&] {
          auto b = std::make_unique<Bullet>();
          b->setHitbox(8, 8);
          b->_behaviorList = {target};
          b->_postBehaviorList = {enemyShotsOut, byMoveDirection};
          return b;
        });
    state.add(&observer);
    player->opponentArmy = enemy.get();
    enemy->opponentArmy = player.get();
    enemy->reduceCollisionDetectionFrequency = true;

    ship = static_cast<PlayerAgent*>(player->newAgent());
    ship->position.setCartesian(0, 350);
    ship->adapter.setBlocPattern(bloc::parser::Parser::patternDictionary.at("player"));
    auto pattern = bloc::parser::Parser::patternDictionary.at("enemy");
    for (int i = 0; i < 128; ++i) {
      Agent* a = enemy->newAgent();
      a->position.setCartesian(-300 + (i % 16) * 40, -440 + (i / 16) * 30);
      a->adapter.setBlocPattern(pattern);
    }
  }

  void frame() { state.update(1.0 / 60); }

  int living(bool bullets) { return std::max(bullets ? enemy->bullets.countLiving() : enemy->agents.countLiving(), 0); }
};

void BM_PlayFrame(benchmark::State& state) {
  static World* world = new World();  // kept across repetitions: the steady state
  static bool warm = false;
  if (!warm) {
    for (int i = 0; i < 900; ++i) world->frame();
    warm = true;
  }
  long allocated = 0;
  long bullets = 0;
  for (auto _ : state) {
    long before = allocations.load();
    auto start = std::chrono::steady_clock::now();
    world->frame();
    auto end = std::chrono::steady_clock::now();
    allocated += allocations.load() - before;
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    bullets += world->living(true);
  }
  // What the frames computed: the enemies stay in play and their pool stays
  // (nearly) full; the ship's shots fly.
  if (world->living(false) != 128 || bullets < long(state.iterations()) * 1800)
    state.SkipWithError("the field is not full: the pattern or the pools misbehave");
  state.counters["allocs_per_frame"] = benchmark::Counter(double(allocated), benchmark::Counter::kAvgIterations);
  state.counters["enemy_bullets"] = benchmark::Counter(double(bullets), benchmark::Counter::kAvgIterations);
  state.counters["player_bullets"] = double(std::max(world->player->bullets.countLiving(), 0));
}

}  // namespace

// The machine may be shared: the minimum over repetitions is the figure to
// compare with the goal.
BENCHMARK(BM_PlayFrame)
    ->Iterations(600)
    ->UseManualTime()
    ->Repetitions(5)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->Unit(benchmark::kMicrosecond);
