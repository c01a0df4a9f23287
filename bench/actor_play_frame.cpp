// One play frame of the armies: the enemies' army full (128 agents aiming
// spreads of shots at the player; 2,048 bullets, the pool run dry) and the
// player's ship firing, with every actor's behaviours, patterns, motion, the
// overlap tests and the frame's deaths and births. 600 frames per repetition
// after a warm-up. Goal: at most 1 ms per frame on one core and no allocation
// per frame in the steady state: allocs_per_frame is the mean over a
// repetition's frames, and its _mean row, the mean over all frames of all
// repetitions, must read 0 (a frame that allocates once in a thousand reads 0
// in the _min row when one repetition misses it).

// Beside it, the step of the game's own bullets, made by game/PlayArmies as
// stage play makes them (look, hit box, behaviours), 2,048 of them in an
// army's pool, running bullet patterns shipped with the game, and beside them
// test actors (bloc/testing) running the same patterns from the same places
// with the same random draws: the final positions must agree. A game bullet's
// step is what a frame does for it: its group's update (the sprite placed and
// moved), then its army's step (behaviours, pattern, displacement). Reported:
// ns per step for both (minimum over 5 repetitions, thread processor time),
// their ratio, and the bytes of per-actor state a step touches in an idle frame
// (the pattern finished) and in a moving frame (the velocity turned by the
// pattern's turn rate): cache lines covered by the fields the step reads or
// writes, listed below by their place in the layout. Goals: at most 256 bytes
// touched in either frame, and a game bullet's step within 1.5 times the test
// actor's.

#include <benchmark/benchmark.h>

#include <time.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CountingNew.h"
#include "Goals.h"
#include "actor/ActorArmy.h"
#include "actor/ActorObserver.h"
#include "actor/Effect.h"
#include "actor/PlayerAgent.h"
#include "actor/UserInputState.h"
#include "actor/behavior/Behaviors.h"
#include "bloc/BlocMath.h"
#include "bloc/Utility.h"
#include "bloc/parser/Parser.h"
#include "bloc/testing/TestActor.h"
#include "game/PlayArmies.h"
#include "gx/GxG.h"
#include "gx/GxState.h"
#include "hostkit/memory/Layout.h"
#include "hostkit/utils/Assets.h"
#include "support/embedded_assets.h"
#include "support/play_field.h"
#include "value/Yaml.h"

namespace {

using namespace actor;
using namespace actor::behavior;

constexpr double DEG = bloc::Utility::TO_RADIANS;

constexpr const char* PATTERNS = R"(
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
  EventTable events;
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
          s->setBehaviors({shot, target}, {spin});
          return s;
        },
        [&] {
          auto b = std::make_unique<Bullet>();
          b->setHitbox(12, 24);
          b->setBehaviors({target}, {playerShotsOut, byVelocity});
          return b;
        });
    enemy = std::make_unique<ActorArmy>(
        &state, &observer, &events, 128, 2048,
        [&] {
          auto a = std::make_unique<Agent>();
          a->setHitbox(32, 32);
          a->setMaxHealth(ActorArmy::BREAKING_DAMAGE);
          a->setBehaviors({target}, {agentsOut, spin});
          return a;
        },
        [&] {
          auto b = std::make_unique<Bullet>();
          b->setHitbox(8, 8);
          b->setBehaviors({target}, {enemyShotsOut, byMoveDirection});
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
  double frameSeconds = 0;
  for (auto _ : state) {
    bench::ThreadAllocations frameAllocations;
    auto start = std::chrono::steady_clock::now();
    world->frame();
    auto end = std::chrono::steady_clock::now();
    allocated += frameAllocations.stop();
    frameSeconds += std::chrono::duration<double>(end - start).count();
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
  bench::atMost("play_frame ms_per_frame", frameSeconds * 1e3 / double(state.iterations()), 1.0, "ms",
                "mean of a repetition's frames, best repetition");
  bench::noAllocation("play_frame allocs_per_frame", double(allocated), double(state.iterations()));
  bench::check("play_frame field_full", world->living(false) == 128 && bullets >= long(state.iterations()) * 1800);
}

// --- The game's own bullets beside the test actor ---

// Bullet patterns of the shipped stages: a plain shot (the null pattern: every
// frame idle), a shot curving by a turn rate it sets once (every frame turns
// the velocity), and a shot that slows to a stop, waits, aims beside the
// player and speeds off again (changes spread over 40 frames).
enum BulletPattern { kPlainShot, kCurve, kStopAndAim };
constexpr const char* kBulletPatternNames[] = {"", "1_boss_3_curve_left", "1_boss_4_stop_and_aim"};
constexpr const char* kBulletCaseNames[] = {"plain_shot", "curve", "stop_and_aim"};
constexpr int kBullets = game::ArmySizes::ENEMY_BULLETS;
// Short enough that every bullet stays on the field (the slowest pattern's
// whole course), long enough to hold thousands of steps per actor kind.
constexpr int kBulletFrames = 110;
constexpr double kStep = 1.0 / 60;

// A field line of the per-actor state: the bytes [from, from + size) of one
// object. The lines a step touches are those these bytes cover.
struct Bytes {
  const void* object;
  std::size_t from, size;
};
constexpr std::size_t kLine = 64;

std::size_t linesCovered(const std::vector<Bytes>& ranges) {
  std::set<std::uintptr_t> lines;
  for (const Bytes& r : ranges) {
    auto first = (reinterpret_cast<std::uintptr_t>(r.object) + r.from) / kLine;
    auto last = (reinterpret_cast<std::uintptr_t>(r.object) + r.from + r.size - 1) / kLine;
    for (auto l = first; l <= last; ++l) lines.insert(l);
  }
  return lines.size();
}

KESTRUNE_LAYOUT_CHECKS_BEGIN
// The store an actor's pattern side reaches through its links: found from the
// record manager it holds.
const bloc::ActorCore::Store& storeOf(bloc::ActorCore& core) {
  return *reinterpret_cast<const bloc::ActorCore::Store*>(reinterpret_cast<const char*>(&core.records()) -
                                                          offsetof(bloc::ActorCore::Store, stateManager));
}

// What a turn reads in the store: the links to the actor's vectors and the
// turn rates.
void addStoreTurn(std::vector<Bytes>& out, bloc::ActorCore& core) {
  using Store = bloc::ActorCore::Store;
  const Store& store = storeOf(core);
  out.push_back({&store, offsetof(Store, velocity), KESTRUNE_FIELD_END(Store, position) - offsetof(Store, velocity)});
  out.push_back({&store, offsetof(Store, directionAngularVelocity),
                 KESTRUNE_FIELD_END(Store, bearingAngularVelocity) - offsetof(Store, directionAngularVelocity)});
}

// The per-actor state a game bullet's step reads or writes, by field, in the
// order the step meets them (sprite update, then the army's step). Private
// members are counted by the span from the last public member to the end of
// their class, which holds them.
std::vector<Bytes> gameBulletState(actor::ActorSprite& b, bool turning) {
  using actor::ActorSprite;
  using gx::GxBasic;
  using gx::GxObject;
  const std::size_t basicPrivate = KESTRUNE_FIELD_END(GxBasic, _cameras);
  const std::size_t objectPrivate = KESTRUNE_FIELD_END(GxObject, _rect);
  std::vector<Bytes> s = {
      {&b, 0, sizeof(void*)},                              // the virtual update
      {&b, basicPrivate, sizeof(GxBasic) - basicPrivate},  // life flags
      {&b, offsetof(ActorSprite, touching),
       KESTRUNE_FIELD_END(ActorSprite, wasTouching) - offsetof(ActorSprite, touching)},
      {&b, offsetof(ActorSprite, last), sizeof(b.last)},
      {&b, offsetof(ActorSprite, velocity), sizeof(b.velocity)},
      {&b, objectPrivate, sizeof(GxObject) - objectPrivate},  // the box's place
      {&b, offsetof(ActorSprite, halfWidth),
       KESTRUNE_FIELD_END(ActorSprite, halfFrameHeight) - offsetof(ActorSprite, halfWidth)},
      {&b, offsetof(ActorSprite, army), sizeof(b.army)},
      // the behaviour lists, between army and position
      {&b, KESTRUNE_FIELD_END(ActorSprite, army),
       offsetof(ActorSprite, position) - KESTRUNE_FIELD_END(ActorSprite, army)},
      {&b, offsetof(ActorSprite, position), sizeof(b.position)},
      {&b, offsetof(ActorSprite, motionVelocity), sizeof(b.motionVelocity)},
      {&b, offsetof(ActorSprite, previousPosition), sizeof(b.previousPosition)},
      {&b, offsetof(ActorSprite, displacement), sizeof(b.displacement)},
      {&b, offsetof(ActorSprite, adapter), sizeof(bloc::ActorCore)},  // the step's counters and flags
      {&b, offsetof(ActorSprite, adapter) + offsetof(actor::ActorAdapter, hasTarget), sizeof(bool)},
      {&b, offsetof(ActorSprite, _rotationFollowsMove), sizeof(b._rotationFollowsMove)},
      {&b, offsetof(ActorSprite, properFrameCount), sizeof(b.properFrameCount)},
      {&b, offsetof(ActorSprite, _isBinded), sizeof(b._isBinded)},
  };
  // Where the box started, pooled apart from the sprite: collisions read it.
  s.push_back({b.last, 0, sizeof(gx::math::GxPoint)});
  // The engine velocity the move sets, pooled apart from the sprite too.
  s.push_back({b.velocity, 0, sizeof(gx::math::GxPoint)});
  if (turning) addStoreTurn(s, b.adapter);
  return s;
}

std::vector<Bytes> testActorState(bloc::testing::TestActor& a, bool turning) {
  using bloc::testing::TestActor;
  std::vector<Bytes> s = {
      {&a, 0, sizeof(bloc::ActorCore)},
      {&a, offsetof(TestActor, frameCount),
       KESTRUNE_FIELD_END(TestActor, lastDisplacement) - offsetof(TestActor, frameCount)},
  };
  if (turning) addStoreTurn(s, a);
  return s;
}
KESTRUNE_LAYOUT_CHECKS_END

// The patterns of the shipped files a boss stage loads.
void loadShippedPatterns() {
  test_support::preparePlayField();
  test_support::useEmbeddedAssets();
  for (const char* file : {"assets/data/bloc_common.yaml", "assets/data/bloc_boss_1.yaml"})
    bloc::parser::Parser::loadedYamlDataArray.push_back(
        bloc::parser::LoadedYamlData{file, value::Yaml::parse(hostkit::utils::Assets::getText(file))});
  bloc::parser::Parser::parseLoadedBloc();
}

bloc::PatternPtr bulletPattern(BulletPattern kind) {
  if (kind == kPlainShot) return bloc::Utility::NULL_PATTERN;
  return bloc::parser::Parser::patternDictionary.at(kBulletPatternNames[kind]);
}

// Where bullet i starts and how it moves: a ring around the field's upper
// middle, each leaving outwards at 2 pixels per frame.
void startOf(int i, double& x, double& y, double& angle) {
  angle = 2 * M_PI * i / kBullets;
  const double r = 40 + (i % 7) * 10;
  x = r * std::cos(angle);
  y = -150 + r * std::sin(angle);
}

struct BulletField {
  gx::GxState state;
  ActorObserver observer;
  EventTable events;
  game::ArmyBehaviors behaviors;
  std::unique_ptr<ActorArmy> army;
  // Made afresh for each pattern: a test actor's reset keeps its turn rates.
  std::vector<std::unique_ptr<bloc::testing::TestActor>> testActors;

  BulletField() {
    loadShippedPatterns();
    army = std::make_unique<ActorArmy>(
        &state, &observer, &events, game::ArmySizes::ENEMY_AGENTS, kBullets,
        [this] { return game::makeEnemyAgent(behaviors); }, [this] { return game::makeEnemyBullet(behaviors); });
  }
  void makeTestActors() {
    testActors.clear();
    for (int i = 0; i < kBullets; ++i) testActors.push_back(std::make_unique<bloc::testing::TestActor>());
  }

  // Every bullet of the pool fired with the pattern, as a gun fires: its
  // place, velocity and previous place set, then born at the frame's end.
  void fireAll(const bloc::PatternPtr& pattern) {
    army->killAll();
    for (int i = 0; i < kBullets; ++i) {
      double x, y, angle;
      startOf(i, x, y, angle);
      Bullet* b = army->newBullet();
      b->position.setCartesian(x, y);
      b->motionVelocity.setPolar(2, angle);
      b->previousPosition.set(b->position);
      b->previousPosition.subtract(b->motionVelocity);
      b->adapter.setBlocPattern(pattern);
    }
    observer.update(kStep);
  }
  // The test actors on the same pattern. A game bullet's frame moves it
  // before its pattern step, a test actor's after: each test actor starts one
  // move ahead, so that both steps see the same places.
  void startTestActors(const bloc::PatternPtr& pattern) {
    for (int i = 0; i < kBullets; ++i) {
      double x, y, angle;
      startOf(i, x, y, angle);
      auto& a = *testActors[std::size_t(i)];
      a.start(pattern);
      a.velocity.setPolar(2, angle);
      a.position.setCartesian(x, y);
      a.position.add(a.velocity);
    }
  }
  // One frame of the game for the bullets: their group's update, then the
  // army's step of each (no opponent: no collision test).
  void gameFrame() {
    army->bullets.update(kStep);
    for (Bullet* b : army->bullets.members) army->stepActor(*b);
  }
};

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_GameBulletStep(benchmark::State& state, BulletPattern kind) {
  static BulletField* field = new BulletField();
  const bloc::PatternPtr pattern = bulletPattern(kind);
  field->makeTestActors();
  auto seedRandom = [] {
    bloc::BlocMath::setRandomSource(
        [seed = std::uint32_t(2024)]() mutable { return seed = seed * 1664525u + 1013904223u; });
  };
  double bestGame = 1e300, bestTest = 1e300;
  long allocs = 0;
  for (auto _ : state) {
    seedRandom();
    field->fireAll(pattern);
    bench::ThreadAllocations framesAllocations;
    double start = threadSeconds();
    for (int f = 0; f < kBulletFrames; ++f) field->gameFrame();
    double game = threadSeconds() - start;
    allocs += framesAllocations.stop();
    field->army->bullets.update(kStep);  // the move the test actors made first

    seedRandom();
    field->startTestActors(pattern);
    start = threadSeconds();
    for (int f = 0; f < kBulletFrames; ++f)
      for (auto& a : field->testActors) a->step();
    double test = threadSeconds() - start;
    state.SetIterationTime(game);
    bestGame = std::min(bestGame, game);
    bestTest = std::min(bestTest, test);

    // Both kinds computed the same courses, and no bullet left the field.
    double sum = 0, testSum = 0;
    for (Bullet* b : field->army->bullets.members) sum += b->position.get_x() + 2 * b->position.get_y();
    for (auto& a : field->testActors) testSum += a->position.get_x() + 2 * a->position.get_y();
    if (field->army->bullets.countLiving() != kBullets ||
        !(std::fabs(sum - testSum) <= 1e-6 * std::max(1.0, std::fabs(testSum)))) {
      state.SkipWithError("the game's bullets and the test actors went different ways");
      bench::check(std::string("bullet_step/") + kBulletCaseNames[kind] + " same_courses_as_test_actor", false);
      return;
    }
  }
  const double steps = double(kBullets) * kBulletFrames;
  state.counters["game_ns_per_step"] = bestGame * 1e9 / steps;
  state.counters["test_actor_ns_per_step"] = bestTest * 1e9 / steps;
  state.counters["ratio_to_test_actor"] = bestGame / bestTest;
  state.counters["allocs_per_step"] = double(allocs) / (steps * double(state.iterations()));
  // Bytes of per-actor state a step touches: cache lines covered, averaged
  // over the pool, in an idle frame and in a frame that turns the velocity.
  double idle = 0, turning = 0, testIdle = 0, testTurning = 0;
  for (std::size_t i = 0; i < std::size_t(kBullets); ++i) {
    Bullet& b = *field->army->bullets.members[i];
    idle += double(linesCovered(gameBulletState(b, false)));
    turning += double(linesCovered(gameBulletState(b, true)));
    testIdle += double(linesCovered(testActorState(*field->testActors[i], false)));
    testTurning += double(linesCovered(testActorState(*field->testActors[i], true)));
  }
  state.counters["idle_bytes_touched"] = idle * kLine / kBullets;
  state.counters["moving_bytes_touched"] = turning * kLine / kBullets;
  state.counters["test_actor_idle_bytes"] = testIdle * kLine / kBullets;
  state.counters["test_actor_moving_bytes"] = testTurning * kLine / kBullets;
  state.counters["sprite_bytes"] = double(sizeof(Bullet));

  const std::string name = std::string("bullet_step/") + kBulletCaseNames[kind];
  bench::atMost(name + " ratio_to_test_actor", bestGame / bestTest, 1.5, "x",
                bench::format("%.1f ns, test actor %.1f ns", bestGame * 1e9 / steps, bestTest * 1e9 / steps));
  bench::atMost(name + " idle_bytes_touched", idle * kLine / kBullets, 256, "B");
  bench::atMost(name + " moving_bytes_touched", turning * kLine / kBullets, 256, "B");
  bench::noAllocation(name + " allocs_per_step", double(allocs), steps * double(state.iterations()));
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

// Each runs 5 repetitions and reports the fastest of them in its counters.
BENCHMARK_CAPTURE(BM_GameBulletStep, plain_shot, kPlainShot)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GameBulletStep, curve, kCurve)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GameBulletStep, stop_and_aim, kStopAndAim)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
