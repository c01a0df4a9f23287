// What the game's pictures cost in pixels at 1920x1080 on Mesa's software GL with two rasteriser
// threads (LIBGL_ALWAYS_SOFTWARE=1, LP_NUM_THREADS=2 unless set otherwise in the environment), each
// frame drawn and waited for with glFinish:
//   BM_TitleFrame: the title screen after its fade-in, the ship previewing its patterns (from a
//   second after the screen shows, its patterns read by the worker and its fade-in over);
//   BM_StageOneBossFrame: stage 1 at its peak: the boss's busiest phase, its last, held (its health
//   topped up) from the moment it has 400 bullets on the field, and each repetition from that
//   moment again (it keeps 250 to 460; a hit on the ship breaks them all; the stage's waves rest),
//   the ship firing into it (the fire key held) and hit now and then (explosions, sparks).
// The game reached as the program reaches it: the title from the program's first state, the stage
// from the title. Each frame is the game's draw into its cameras, the display tree rendered and
// glFinish; the iteration time is that frame. Counters: update_ms (the game's step, not in the
// frame time), cpu_ms (the processor time of the frame's drawing, every thread; on a busy machine
// it moves less than the frame time), submit_ms (the frame's time before glFinish: the main
// thread's drawing and its GL calls),
// overdraw (fragments rasterised / screen pixels), covered
// (pixels covered at least once / screen pixels), limit_ms (the frame's covered pixels drawn once,
// as one opaque quad textured with a picture of the screen: what no drawing of this frame can beat;
// drawn after each measured frame, so that a load that comes and goes weighs on both alike),
// gl_draw_calls and allocs_per_frame (what the main thread allocates in the draw, mean over every
// measured frame; overdraw and covered count
// each measured frame drawn again, untimed; overdraw_max is the worst frame). Goals: frame time
// <= 14 ms and at most 1.3 times limit_ms (ratio_to_limit); overdraw over every measured frame of
// every repetition <= 1.4 on the title, <= 2.5 at the boss.
// Each case checks what it drew: the title its logo and the stage its boss, its bullets (100 or
// more on average over the frames) and the ship's (10 or more; counter player_bullets), and both a picture that is not
// the clear colour alone. KESTRUNE_PIXELS_DUMP=DIR writes each case's last frame there as a PPM picture (before/after
// comparisons of a change in drawing).

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CountingNew.h"
#include "GameBench.h"
#include "Goals.h"
#include "actor/ActorArmy.h"
#include "actor/PlayerAgent.h"
#include "actor/behavior/BossBehavior.h"
#include "bloc/Utility.h"
#include "bloc/parser/Parser.h"
#include "game/EventManager.h"
#include "game/InitializeState.h"
#include "game/PlayState.h"
#include "game/Settings.h"
#include "game/TitleState.h"
#include "gx/GxCamera.h"
#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "gx/GxSprite.h"
#include "hostkit/app/MainThread.h"
#include "scene/Lib.h"
#include "scene/display/BitmapData.h"
#include "scene/display/Stage.h"
#include "scene/gl/Renderer.h"
#include "scene/ui/KeyTable.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace behavior = actor::behavior;

constexpr int Z = 90;  // the decision and fire key
constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kFrames = 60;
// The title's frames drawn, from the moment it shows, before it is measured.
constexpr int kTitleFramesBefore = 60;
// The first boss's busiest phase (its last) keeps some 250 to 460 bullets on the field; measuring
// starts once it holds this many.
constexpr int kPeakBullets = 400;
// The phase sends its bullets in waves: over a repetition's frames the field holds at least this many.
constexpr int kMeanBullets = 100;
// The ship fires all along (some 36 of its bullets in flight), but not while it comes back after a hit.
constexpr int kMeanShots = 10;

double milliseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Processor time of the whole program (every thread: the rasteriser's too), in milliseconds.
double processorMilliseconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct World {
  bench::GameStartUp startUp{"pixels"};
  std::shared_ptr<scene::display::Stage> stage;
  std::shared_ptr<gx::GxGame> game;
  std::unique_ptr<bench::GlContext> context;
  scene::gl::Renderer renderer;
  double now = 0;
  std::string failure;
  actor::BossSprite* boss = nullptr;
  actor::PlayerAgent* ship = nullptr;
  bool inStage = false;
  double submitMs = 0;  // the last draw's time before glFinish

  World() {
    if (game::Settings::screenWidth != kWidth || game::Settings::screenHeight != kHeight) {
      failure = "the game's size is not 1920x1080";
      return;
    }
    context = std::make_unique<bench::GlContext>(kWidth, kHeight, 8);  // stencil: covered pixels
    if (context->gl == nullptr) {
      failure = "no GL context";
      return;
    }
    stage = std::make_shared<scene::display::Stage>(kWidth, kHeight, 0xEEEEF0);
    scene::Lib::attach(stage);
    game = std::make_shared<gx::GxGame>(
        kWidth, kHeight, [] { return std::make_unique<game::InitializeState>(); }, 1.0, 60, 60, true);
    game->getTimer = [this] { return static_cast<int>(now); };
    scene::Lib::get_current()->addChild(game);
    gx::GxG::worldDivisions = 4;
    gx::GxG::random->resetSeed(7);
    // The title, its loading over (the music is not played) and its fade-in done: the screen
    // shows itself once its pattern files are read, which a worker does in its own time, so the
    // frames are counted from then. Every frame is drawn, as the program draws it.
    int shown = 0;
    for (int i = 0; i < 3000 && shown < kTitleFramesBefore; ++i) {
      hostkit::app::MainThread::pump();
      if (titleShown()) ++shown;
      frame(true);
      if (shown == 0 && i % 50 == 49) SDL_Delay(1);
    }
    if (shown < kTitleFramesBefore) failure = "the title screen was not reached";
  }

  // The title shows its logo and menu, its patterns read and its fade-in over.
  bool titleShown() const {
    return title() != nullptr && title()->logo != nullptr && !bloc::parser::Parser::isLoading &&
           gx::GxG::camera != nullptr && gx::GxG::camera->_fxFadeCompleted;
  }

  game::TitleState* title() const { return dynamic_cast<game::TitleState*>(game->_state); }
  game::PlayState* play() const { return dynamic_cast<game::PlayState*>(game->_state); }

  void key(bool down) {
    stage->dispatchKey(down, scene::ui::KeyCodes{.charCode = Z + 32, .keyCode = Z, .altKey = false});
  }

  void update() {
    now += 1000.0 / 60;
    game->step();
  }

  // One frame: the step, then (when asked) the draw rendered and waited for.
  void frame(bool render) {
    update();
    if (render) draw();
  }

  void draw() {
    const auto t0 = Clock::now();
    game->draw();
    SDL_GL_MakeCurrent(context->window, context->gl);
    stage->render(renderer);
    submitMs = milliseconds(t0, Clock::now());
    glFinish();
  }

  // From the title into stage 1 as the menu does, through its loading, then to the boss's phase
  // with the most bullets.
  void enterStageOne() {
    inStage = true;
    auto next = std::make_unique<game::PlayState>();
    next->setStage("stage_1");
    if (title() != nullptr) title()->transitionWaitDuration = 0;  // as the menu's choice of a stage does
    game->switchTo(std::move(next));
    // The title fades out, the loading screen runs, then the decision key starts the stage. The
    // loading screen's frames make the stage's images ready, and its close uploads what is left:
    // the frames are drawn while images wait for that.
    for (int i = 0; i < 3000 && (play() == nullptr || play()->subState != nullptr); ++i) {
      hostkit::app::MainThread::pump();
      if (play() != nullptr) key(i % 20 < 10);
      frame(scene::gl::Renderer::pendingPreparations() > 0);
      if (i % 50 == 49) SDL_Delay(1);
    }
    key(false);
    if (play() == nullptr || play()->subState != nullptr) {
      failure = "stage 1 never started";
      return;
    }
    key(true);  // the fire key held from here on: the ship fires into the boss
    gx::GxG::random->resetSeed(7);
    for (actor::Bullet* b : play()->_enemyArmy->bullets.members)
      if (b != nullptr && b->get_exists() && b->isHidden) b->adapter.setBlocPattern(bloc::Utility::NULL_PATTERN);
    play()->eventManager->triggerEvent("boss", {"1"}, *play()->_enemyArmy);
    for (actor::BossSprite* b : play()->_enemyArmy->bosses.members)
      if (b != nullptr && b->get_exists()) boss = b;
    for (actor::Agent* a : play()->playerArmy()->agents.members)
      if (auto* s = dynamic_cast<actor::PlayerAgent*>(a)) ship = s;
    behavior::BossBehavior* script = nullptr;
    if (boss != nullptr)
      for (std::size_t i = 0; i < boss->behaviors().size(); ++i)
        if (auto* s = dynamic_cast<behavior::BossBehavior*>(&boss->behaviors()[i])) script = s;
    const char* busiest = std::getenv("KESTRUNE_PIXELS_PHASE");
    const auto phase = bloc::parser::Parser::patternDictionary.find(busiest != nullptr ? busiest : "1_boss_5");
    if (script == nullptr || ship == nullptr || phase == bloc::parser::Parser::patternDictionary.end()) {
      failure = "no first boss or no ship";
      return;
    }
    auto isPhase = [&](const std::unique_ptr<behavior::BossAction>& action) {
      auto* p = dynamic_cast<behavior::BulletHellBossAction*>(action.get());
      return p != nullptr && p->pattern == phase->second;
    };
    while (script->actionQueue.size() > 1 && !isPhase(script->actionQueue[1])) script->actionQueue.pop_front();
    if (!fill()) failure = "the boss's last phase never filled the field";
  }

  // The phase fills the field, the boss and the ship held; the GL draws now and then (the images
  // are uploaded then). Whether the field is at its peak.
  bool fill() {
    for (int i = 0; i < 1800 && living() < kPeakBullets; ++i) {
      holdPhase();
      frame(i % 100 == 99);
    }
    return living() >= kPeakBullets;
  }

  void holdPhase() {
    if (boss != nullptr) boss->heal();
    if (ship != nullptr) ship->lifeStock = std::max(ship->lifeStock, 3);
  }

  int living() const { return play() != nullptr ? std::max(play()->_enemyArmy->bullets.countLiving(), 0) : 0; }
  int shots() const { return play() != nullptr ? std::max(play()->playerArmy()->bullets.countLiving(), 0) : 0; }

  std::vector<uint8_t> picture() { return renderer.readPixels(0, 0, kWidth, kHeight)->pixels(); }
};

World& world() {
  static World* w = new World();  // kept across benchmarks: the title first, then the stage
  return *w;
}

// The same number of pixels drawn once, as one opaque quad textured with a picture of the screen
// measured (its first frame): what no drawing of those pixels can beat. Drawn after each measured
// frame, so that both are timed under the same load.
struct Limit {
  scene::display::BitmapDataPtr image;

  explicit Limit(World& w) {
    image = scene::display::BitmapData::fromPremultiplied(kWidth, kHeight, w.picture(), false);
    draw(w, long(kWidth) * kHeight);  // uploads the texture
  }

  // The time of one draw of that many pixels, waited for, in milliseconds.
  double draw(World& w, long pixels) {
    const float rows = float(std::clamp<long>(pixels, 0, long(kWidth) * kHeight)) / kWidth;
    const float quad[] = {0,      0,    0, 0,
                          kWidth, 0,    1, 0,
                          0,      rows, 0, rows / kHeight,
                          kWidth, 0,    1, 0,
                          kWidth, rows, 1, rows / kHeight,
                          0,      rows, 0, rows / kHeight};
    const auto t0 = Clock::now();
    w.renderer.beginFrame(kWidth, kHeight, 0);
    scene::gl::RenderContext ctx;
    ctx.renderer = &w.renderer;
    w.renderer.bitmapTriangles(quad, image, false, false, ctx);
    w.renderer.endFrame();
    glFinish();
    return milliseconds(t0, Clock::now());
  }
};

void dump(const std::vector<uint8_t>& rgba, const char* name) {
  const char* dir = std::getenv("KESTRUNE_PIXELS_DUMP");
  if (dir == nullptr) return;
  FILE* f = std::fopen((std::string(dir) + "/" + name + ".ppm").c_str(), "wb");
  if (f == nullptr) return;
  std::fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) std::fwrite(&rgba[i], 1, 3, f);
  std::fclose(f);
}

// Frames of the current screen; `checkDrawn` says whether the picture shows what it must.
template <class Check>
void measure(benchmark::State& state, World& w, const char* name, Check checkDrawn) {
  long allocated = 0, frames = 0, calls = 0, bullets = 0, shots = 0;
  double updateMs = 0, processorMs = 0, drawMs = 0, submitMs = 0, fragments = 0, covered = 0, mostOverdraw = 0;
  bool noStencil = false;
  double limitMs = 0;
  Limit limit(w);
  for (auto _ : state) {
    w.holdPhase();
    const auto t0 = Clock::now();
    w.update();
    const auto t1 = Clock::now();
    bench::ThreadAllocations frameAllocations;
    const double processorBefore = processorMilliseconds();
    w.draw();
    const auto t2 = Clock::now();
    processorMs += processorMilliseconds() - processorBefore;
    allocated += frameAllocations.stop();
    state.SetIterationTime(milliseconds(t1, t2) / 1000);
    drawMs += milliseconds(t1, t2);
    submitMs += w.submitMs;
    updateMs += milliseconds(t0, t1);
    calls += w.renderer.drawCalls();
    bullets += w.living();
    shots += w.shots();
    ++frames;
    // The frame drawn again, untimed, with its fragments and covered pixels counted (the same picture).
    w.renderer.setCountCoverage(true);
    w.stage->render(w.renderer);
    w.renderer.setCountCoverage(false);
    const scene::gl::Renderer::Coverage& coverage = w.renderer.coverage();
    fragments += double(coverage.fragments);
    covered += double(coverage.pixels);
    if (coverage.pixels < 0) noStencil = true;
    mostOverdraw = std::max(mostOverdraw, double(coverage.fragments));
    // The frame's covered pixels drawn once.
    limitMs += limit.draw(w, coverage.pixels);
  }
  // The last frame drawn again, untimed, for its picture.
  w.stage->render(w.renderer);
  const std::vector<uint8_t> shown = w.picture();
  const double screen = double(kWidth) * kHeight, perFrame = 1.0 / double(std::max(frames, 1L));
  limitMs *= perFrame;
  const double frameMs = state.iterations() > 0 ? drawMs * perFrame : 0;
  using benchmark::Counter;
  state.counters["update_ms"] = updateMs * perFrame;
  state.counters["cpu_ms"] = processorMs * perFrame;
  state.counters["submit_ms"] = submitMs * perFrame;
  state.counters["overdraw"] = fragments * perFrame / screen;
  state.counters["overdraw_max"] = mostOverdraw / screen;
  state.counters["covered"] = covered * perFrame / screen;
  state.counters["limit_ms"] = limitMs;
  state.counters["ratio_to_limit"] = frameMs / limitMs;
  state.counters["gl_draw_calls"] = double(calls) * perFrame;
  state.counters["allocs_per_frame"] = double(allocated) * perFrame;
  if (w.inStage) {
    state.counters["enemy_bullets"] = double(bullets) * perFrame;
    state.counters["player_bullets"] = double(shots) * perFrame;
  }
  dump(shown, name);
  if (noStencil) state.SkipWithError("no stencil buffer to count covered pixels");
  std::size_t differing = 0;
  for (std::size_t i = 0; i + 3 < shown.size(); i += 4)
    if (shown[i] != 0xEE || shown[i + 1] != 0xEE || shown[i + 2] != 0xF0) ++differing;
  const bool showsMuch = differing >= shown.size() / 8;
  if (!showsMuch) state.SkipWithError("the frame shows little besides the clear colour");
  const bool showsWhatItMust = checkDrawn(double(bullets) * perFrame, double(shots) * perFrame);
  if (!showsWhatItMust) state.SkipWithError("the frames do not show what they must");

  // Overdraw over every measured frame of every repetition so far (the last statement holds all).
  static double allFragments[2] = {}, allFrames[2] = {};
  allFragments[w.inStage] += fragments;
  allFrames[w.inStage] += double(frames);
  const std::string goal = name;
  bench::atMost(goal + " frame_ms", frameMs, 14, "ms", "the draw and glFinish, mean of the best repetition");
  bench::atMost(goal + " ratio_to_limit", frameMs / limitMs, 1.3, "x",
                bench::format("%.2f ms, limit %.2f ms", frameMs, limitMs));
  bench::atMost(goal + " overdraw", allFragments[w.inStage] / std::max(allFrames[w.inStage], 1.0) / screen,
                w.inStage ? 2.5 : 1.4, {},
                bench::format("mean of %.0f frames; worst frame %.2f", allFrames[w.inStage], mostOverdraw / screen),
                bench::Take::last);
  bench::noAllocation(goal + " allocs_per_frame", double(allocated), double(frames));
  bench::check(goal + " shows_what_it_must", showsMuch && showsWhatItMust && !noStencil);
}

void BM_TitleFrame(benchmark::State& state) {
  World& w = world();
  if (!w.failure.empty() || w.inStage) {
    state.SkipWithError(w.failure.empty() ? "the title was left" : w.failure.c_str());
    return;
  }
  measure(state, w, "title", [&](double, double) { return w.title()->logo->get_visible(); });
}

void BM_StageOneBossFrame(benchmark::State& state) {
  World& w = world();
  if (w.failure.empty() && !w.inStage) w.enterStageOne();
  // A hit on the ship breaks every bullet on the field: each repetition starts from the peak again,
  // not from wherever the last one left the field.
  if (w.failure.empty() && !w.fill()) w.failure = "the boss's last phase never filled the field again";
  if (!w.failure.empty()) {
    state.SkipWithError(w.failure.c_str());
    return;
  }
  measure(state, w, "stage_1_boss", [&](double bullets, double shots) {
    return bullets >= kMeanBullets && shots >= kMeanShots && w.boss->get_exists() &&
           w.play()->ending == game::PlayState::Ending::NONE;
  });
}

}  // namespace

BENCHMARK(BM_TitleFrame)->Apply(bench::gameFrames<kFrames, benchmark::kMillisecond>);
BENCHMARK(BM_StageOneBossFrame)->Apply(bench::gameFrames<kFrames, benchmark::kMillisecond>);

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  setenv("LP_NUM_THREADS", "2", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
