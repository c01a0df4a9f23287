// The frame cost of the real game at the heaviest moment of the second boss's
// last phase: the program's play state on the second stage (its pattern files,
// sounds, effects and three cameras, tile mode), the boss brought in by its
// own event and taken straight to its last phase while the stage's director
// rests, the player's ship firing into it (hit sparks and sounds). The phase
// keeps some 150 to 450 of its weaving ring bullets on the field. After a
// warm-up the phase is held (between frames the boss's health is topped up,
// and the ship, hit now and then, keeps lives to come back with) and
// each frame runs in two parts, timed by two benchmarks: the update (one fixed
// step of the game) and the draw (the game's draw into its cameras' batches,
// then the display tree rendered into an offscreen GL context). The wait for
// the GL to finish each frame is not in the timed draw; it is reported
// (gl_finish_us), with the whole frame waited for (frame_with_finish_us: update,
// draw and glFinish) and the draw waited for (draw_with_finish_us; a software
// GL here). Goals, one core: update under 1.5 ms, fewer than 20 GL draw calls per
// frame (gl_draw_calls; camera_batches counts the cameras' batches, also per
// camera), and no allocation per frame: allocs_per_frame counts every
// allocation of the update and the draw, and its _mean row is the mean over
// all frames of all repetitions (the goal reads there, not in the _min row). The sparks' and explosions' images share
// texture pages; after the draw repetitions one frame is drawn with and without the pages and compared.

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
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
#include "game/PlayState.h"
#include "game/Settings.h"
#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "gx/graphics/BitmapFrontEnd.h"
#include "gx/graphics/GxGraphic.h"
#include "gx/graphics/tile/GxDrawBaseItem.h"
#include "gx/system/frontEnds/CameraFrontEnd.h"
#include "hostkit/app/MainThread.h"
#include "scene/Lib.h"
#include "scene/display/Stage.h"
#include "scene/gl/Renderer.h"
#include "scene/ui/KeyTable.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace behavior = actor::behavior;

constexpr int WARM_UP_FRAMES = 900;
constexpr int GL_WARM_UP_FRAMES = 240;

double seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

struct Play : bench::StagePlay {
  actor::BossSprite* boss = nullptr;
  actor::PlayerAgent* ship = nullptr;

  Play() : StagePlay("play", "stage_2") {
    if (!failure.empty()) return;
    gx::GxG::random->resetSeed(7);
    // The stage's director (a hidden bullet) rests: the fight is the boss's.
    for (actor::Bullet* b : play()->_enemyArmy->bullets.members)
      if (b != nullptr && b->get_exists() && b->isHidden) b->adapter.setBlocPattern(bloc::Utility::NULL_PATTERN);
    // The boss, from its own event, straight to its last phase: the notice,
    // the last phase and the dying remain of its script.
    play()->eventManager->triggerEvent("boss", {"2"}, *play()->_enemyArmy);
    for (actor::BossSprite* b : play()->_enemyArmy->bosses.members)
      if (b != nullptr && b->get_exists()) boss = b;
    behavior::BossBehavior* script = nullptr;
    if (boss != nullptr)
      for (std::size_t i = 0; i < boss->behaviors().size(); ++i)
        if (auto* s = dynamic_cast<behavior::BossBehavior*>(&boss->behaviors()[i])) script = s;
    const auto last = bloc::parser::Parser::patternDictionary.find("2_boss_5");
    if (script == nullptr || last == bloc::parser::Parser::patternDictionary.end()) {
      failure = "no second boss";
      return;
    }
    auto isLastPhase = [&](const std::unique_ptr<behavior::BossAction>& action) {
      auto* phase = dynamic_cast<behavior::BulletHellBossAction*>(action.get());
      return phase != nullptr && phase->pattern == last->second;
    };
    while (script->actionQueue.size() > 1 && !isLastPhase(script->actionQueue[1])) script->actionQueue.pop_front();
    for (actor::Agent* a : play()->playerArmy()->agents.members)
      if (auto* s = dynamic_cast<actor::PlayerAgent*>(a)) ship = s;
    if (ship == nullptr) {
      failure = "no ship";
      return;
    }
    // The GL draws only the last frames of the warm-up (the images are
    // uploaded then); it has no part in the state of the play. They are
    // enough frames for the software GL to have compiled its programs for
    // every state the phase draws with (it allocates while it compiles).
    for (int i = 0; i < WARM_UP_FRAMES; ++i) {
      holdPhase();
      update();
      if (i < WARM_UP_FRAMES - GL_WARM_UP_FRAMES) {
        game->draw();
      } else {
        draw(true);
      }
    }
  }

  // The phase is held: the boss's health stays where the ship's shots cannot
  // end it, and the ship, hit now and then (explosions, life displays), keeps
  // lives to come back with.
  void holdPhase() {
    boss->heal();
    ship->lifeStock = std::max(ship->lifeStock, 3);
  }

  // One fixed step of the game. The clock the game reads (its frame-rate counter measures by it)
  // moves on as a platform frame moves it: the game was started at 0.
  void update() {
    now += 1000.0 / 60;
    game->ticks = static_cast<int>(now);
    game->step();
  }

  // The game's draw, then the display tree into the GL context; true: wait
  // for the GL to finish.
  void draw(bool finish) {
    game->draw();
    if (context->gl == nullptr) return;
    SDL_GL_MakeCurrent(context->window, context->gl);
    stage->render(renderer);
    if (finish) glFinish();
  }

  int living(actor::ActorArmy& army) const { return std::max(army.bullets.countLiving(), 0); }

  // The frame as shown (premultiplied RGBA): the game's draw rendered and read back.
  std::vector<uint8_t> picture() {
    draw(true);
    auto pixels = renderer.readPixels(0, 0, renderer.width(), renderer.height());
    return pixels->pixels();
  }

  // How the frame drawn with the effects' texture pages compares with the same frame drawn from
  // every image's own texture (the graphics taken off their pages for one draw, then put back).
  struct PageComparison {
    int pagedImages = 0;
    long pixelsDiffering = 0;
    int largestDifference = 0;  // of one channel, in 1/255
    bool repeatable = true;     // drawn with the pages again, the frame is the same
  };
  PageComparison comparePages() {
    struct OnPage {
      gx::graphics::GxGraphic* graphic;
      gx::graphics::GxGraphic* page;
      int x, y;
    };
    std::vector<OnPage> paged;
    for (const auto& [key, g] : gx::graphics::BitmapFrontEnd::current().entries())
      if (g != nullptr && g->get_page() != nullptr) paged.push_back({g, g->get_page(), g->get_pageX(), g->get_pageY()});
    const std::vector<uint8_t> withPages = picture();
    for (const OnPage& p : paged) {
      p.page->set_useCount(p.page->get_useCount() + 1);  // the page outlives its graphics' leaving
      p.graphic->leavePage();
    }
    const std::vector<uint8_t> ownTextures = picture();
    for (const OnPage& p : paged) {
      p.graphic->joinPage(p.page, p.x, p.y);
      p.page->set_useCount(p.page->get_useCount() - 1);
    }
    PageComparison c;
    c.pagedImages = int(paged.size());
    c.repeatable = picture() == withPages && withPages.size() == ownTextures.size();
    for (std::size_t i = 0; i + 3 < std::min(withPages.size(), ownTextures.size()); i += 4) {
      int largest = 0;
      for (std::size_t k = i; k < i + 4; ++k) largest = std::max(largest, std::abs(withPages[k] - ownTextures[k]));
      if (largest > 0) ++c.pixelsDiffering;
      c.largestDifference = std::max(c.largestDifference, largest);
    }
    return c;
  }
};

Play& world() {
  static Play* play = new Play();  // kept across benchmarks and repetitions: the steady state
  return *play;
}

// Both parts of every frame run; `part` 0 times the update, 1 the draw.
void measure(benchmark::State& state, int part) {
  Play& w = world();
  if (!w.failure.empty()) {
    state.SkipWithError(w.failure.c_str());
    return;
  }
  if (part == 1 && w.context->gl == nullptr) {
    state.SkipWithError("no GL context");
    return;
  }
  long allocated = 0, bullets = 0, frames = 0, glCalls = 0, gxCalls = 0;
  std::vector<long> cameraBatches(gx::GxG::cameras->list.size(), 0);
  double glWait = 0, drawWaited = 0, frameWaited = 0, updateSeconds = 0;
  for (auto _ : state) {
    w.holdPhase();
    bench::ThreadAllocations frameAllocations;
    const auto t0 = Clock::now();
    w.update();
    const auto t1 = Clock::now();
    w.draw(false);
    const auto t2 = Clock::now();
    if (w.context->gl != nullptr) glFinish();
    const auto t3 = Clock::now();
    allocated += frameAllocations.stop();
    state.SetIterationTime(part == 0 ? seconds(t0, t1) : seconds(t1, t2));
    glWait += seconds(t2, t3);
    updateSeconds += seconds(t0, t1);
    drawWaited += seconds(t1, t3);
    frameWaited += seconds(t0, t3);
    bullets += w.living(*w.play()->_enemyArmy);
    glCalls += w.renderer.drawCalls();
    gxCalls += gx::graphics::tile::GxDrawBaseItem::drawCalls;
    for (std::size_t c = 0; c < cameraBatches.size() && c < gx::GxG::cameras->list.size(); ++c)
      for (auto* item = gx::GxG::cameras->list[c]->_drawStack._headOfDrawStack; item != nullptr; item = item->next)
        ++cameraBatches[c];
    ++frames;
  }
  using benchmark::Counter;
  state.counters["enemy_bullets"] = Counter(double(bullets), Counter::kAvgIterations);
  state.counters["player_bullets"] = double(w.living(*w.play()->playerArmy()));
  state.counters["gl_draw_calls"] = Counter(double(glCalls), Counter::kAvgIterations);
  state.counters["camera_batches"] = Counter(double(gxCalls), Counter::kAvgIterations);
  // By camera: the background, the field, the front.
  for (std::size_t c = 0; c < cameraBatches.size(); ++c)
    state.counters["camera_" + std::to_string(c) + "_batches"] =
        Counter(double(cameraBatches[c]), Counter::kAvgIterations);
  state.counters["gl_finish_us"] = Counter(glWait * 1e6, Counter::kAvgIterations);
  state.counters["draw_with_finish_us"] = Counter(drawWaited * 1e6, Counter::kAvgIterations);
  state.counters["frame_with_finish_us"] = Counter(frameWaited * 1e6, Counter::kAvgIterations);
  state.counters["allocs_per_frame"] = Counter(double(allocated), Counter::kAvgIterations);
  // What the frames computed: the boss stays in its last phase with its rings
  // filling the field, and the picture took draw calls.
  if (!w.boss->get_exists() || w.play()->ending != game::PlayState::Ending::NONE)
    state.SkipWithError("the boss left its last phase");
  if (bullets < frames * 100) state.SkipWithError("the boss's rings are missing from the field");
  if (w.context->gl != nullptr && glCalls < frames) state.SkipWithError("the frames drew nothing");
  const double perFrame = 1.0 / double(std::max(frames, 1L));
  const char* name = part == 0 ? "boss_2_last_phase_update" : "boss_2_last_phase_draw";
  if (part == 0) bench::atMost(std::string(name) + " update_ms", updateSeconds * 1e3 * perFrame, 1.5, "ms");
  if (part == 1 && w.context->gl != nullptr)
    bench::atMost(std::string(name) + " gl_draw_calls", double(glCalls) * perFrame, 19, {}, "fewer than 20");
  bench::noAllocation(std::string(name) + " allocs_per_frame", double(allocated), double(frames));
  bench::check(std::string(name) + " holds_the_phase",
               w.boss->get_exists() && w.play()->ending == game::PlayState::Ending::NONE && bullets >= frames * 100,
               bench::format("%.0f enemy bullets", double(bullets) * perFrame));
  // The texture pages change the draw calls, not the picture. Where smoothing weighs two texels the
  // page's texture coordinates may round to another weight: a few pixels of a frame (up to some
  // 1000 of its 2 million here) move by 1/255 or 2/255 in a channel. More is a fault.
  if (part == 1 && w.context->gl != nullptr) {
    const Play::PageComparison c = w.comparePages();
    state.counters["paged_images"] = c.pagedImages;
    state.counters["paged_pixels_differing"] = double(c.pixelsDiffering);
    state.counters["paged_largest_difference"] = c.largestDifference;
    if (c.pagedImages == 0) state.SkipWithError("no effect image is on a texture page");
    if (!c.repeatable) state.SkipWithError("the same frame drawn twice differs");
    if (c.largestDifference > 2 || c.pixelsDiffering > long(w.renderer.width()) * w.renderer.height() / 1000)
      state.SkipWithError("the texture pages changed the picture");
    bench::check("boss_2_texture_pages_keep_the_picture",
                 c.pagedImages > 0 && c.repeatable && c.largestDifference <= 2 &&
                     c.pixelsDiffering <= long(w.renderer.width()) * w.renderer.height() / 1000,
                 bench::format("%ld pixels differ, by %d at most", c.pixelsDiffering, c.largestDifference));
  }
}

void BM_BossTwoLastPhaseUpdate(benchmark::State& state) { measure(state, 0); }
void BM_BossTwoLastPhaseDraw(benchmark::State& state) { measure(state, 1); }

}  // namespace

BENCHMARK(BM_BossTwoLastPhaseUpdate)->Apply(bench::gameFrames<120>);
BENCHMARK(BM_BossTwoLastPhaseDraw)->Apply(bench::gameFrames<120>);
