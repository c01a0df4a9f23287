// The main thread's draw submission of a frame with 2,000 enemy bullets on the field: the program's
// play state on stage 1 (its background, its cameras, the ship, the display tree) with the stage's
// director resting and 2,000 of the enemy army's own bullets (made by the army as stage play makes
// them) placed over the upper field, each circling on the spot (turned by 6 degrees a frame between
// frames, so every bullet's angle changes every frame, as moving bullets' do). Each frame is one
// fixed step of the game (not timed), then the draw: the game's draw into its cameras' batches and
// the display tree rendered into an offscreen GL context (the GL calls made, not waited for). The
// wait for the GL to finish follows and is reported apart (gl_finish_us), as are the two parts of
// the draw (game_draw_us: the walk over the actors into the cameras' batches and those into the
// display tree's drawings; render_us: the display tree into the GL) and, of the render, the
// renderer's GL calls (gl_calls_us: the upload and the draw calls, in which a software GL does its
// vertex work and binning on this thread); engine_us is the draw without those calls.
//
// Beside it, a plain loop does the vertex work the GL needs for the same 2,000 bullets: from each
// bullet's place and frame (its turn is drawn by its frame), four vertices of position and texture coordinate into one
// array (plain_us; ratio_to_plain divides the two).
//
// The same frames with the bullets hidden (BM_BulletsHiddenDraw) give the cost of the rest of the
// frame: the stage's background, the ship, the display tree.
//
// A repetition's figure is the mean over its frames; the figure compared with the goal is the
// fastest repetition's. Goals: draw submission <= 2 ms per frame, no allocation per frame. Checks:
// every frame's field camera holds one quad of the bullets' texture for each of the 2,000 bullets;
// the bullets change the picture (the frame drawn with them hidden differs in many pixels); the
// picture's checksum (picture_hash, the frame drawn right after the warm-up) is printed, to compare
// builds: a change of the drawing code that keeps the pictures keeps it.

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "CountingNew.h"
#include "GameBench.h"
#include "Goals.h"
#include "actor/ActorArmy.h"
#include "bloc/Utility.h"
#include "game/PlayState.h"
#include "game/Settings.h"
#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "gx/graphics/GxGraphic.h"
#include "gx/graphics/frames/GxFrame.h"
#include "gx/graphics/tile/GxDrawQuadsItem.h"
#include "gx/system/frontEnds/CameraFrontEnd.h"
#include "hostkit/app/MainThread.h"
#include "scene/Lib.h"
#include "scene/display/Stage.h"
#include "scene/gl/Renderer.h"
#include "scene/ui/KeyTable.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBullets = 2000;
constexpr int kColumns = 40;
constexpr double kTurn = 6 * std::numbers::pi / 180;  // a bullet's turn per frame
constexpr double kSpeed = 1;                          // pixels per frame: circles of some 10 pixels
constexpr int kWarmUpFrames = 240;

double seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// FNV-1a over the picture's bytes.
std::uint64_t hashOf(const std::vector<uint8_t>& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

struct Field : bench::StagePlay {
  long frame = 0;
  std::vector<actor::Bullet*> bullets;
  std::vector<double> phases;  // each bullet's first direction
  gx::graphics::GxGraphic* bulletTexture = nullptr;
  std::uint64_t pictureHash = 0;
  long pixelsTheBulletsChange = 0;

  Field() : StagePlay("bullets_draw", "stage_1") {
    if (failure.empty() && context->gl == nullptr) failure = "no GL context";
    if (!failure.empty()) return;
    key(false);  // the ship does not fire
    gx::GxG::random->resetSeed(7);
    actor::ActorArmy& enemies = *play()->_enemyArmy;
    // The stage's director (a hidden bullet) and whatever it made go: the field is the benchmark's.
    enemies.killAll();
    update();  // their deaths are carried out before the pool gives them out again
    // 2,000 bullets over the upper field, clear of the ship at the bottom.
    const int rows = (kBullets + kColumns - 1) / kColumns;
    for (int i = 0; i < kBullets; ++i) {
      actor::Bullet* b = enemies.newBullet();
      if (b == nullptr || b->army == nullptr) {
        failure = "the enemy army has no room for 2,000 bullets";
        return;
      }
      const double x = -300 + 600.0 * (i % kColumns) / (kColumns - 1);
      const double y = -440 + 620.0 * (i / kColumns) / (rows - 1);
      const double phase = 2 * std::numbers::pi * (i % 37) / 37;
      b->position.setCartesian(x, y);
      b->motionVelocity.setPolar(kSpeed, phase);
      b->previousPosition.set(b->position);
      b->previousPosition.subtract(b->motionVelocity);
      b->adapter.setBlocPattern(bloc::Utility::NULL_PATTERN);
      bullets.push_back(b);
      phases.push_back(phase);
    }
    for (int i = 0; i < kWarmUpFrames; ++i) {
      update();
      draw(true);
    }
    if (living() != kBullets) {
      failure = "bullets left the field";
      return;
    }
    bulletTexture = bullets.front()->get_frame() != nullptr && bullets.front()->get_frame()->parent != nullptr
                        ? bullets.front()->get_frame()->parent->get_texture()
                        : nullptr;
    // The picture as it stands, then drawn again with the bullets hidden.
    const std::vector<uint8_t> with = picture();
    pictureHash = hashOf(with);
    for (actor::Bullet* b : bullets) b->set_visible(false);
    const std::vector<uint8_t> without = picture();
    for (actor::Bullet* b : bullets) b->set_visible(true);
    for (std::size_t i = 0; i + 3 < std::min(with.size(), without.size()); i += 4)
      if (!std::equal(with.begin() + std::ptrdiff_t(i), with.begin() + std::ptrdiff_t(i + 4),
                      without.begin() + std::ptrdiff_t(i)))
        ++pixelsTheBulletsChange;
  }

  // The bullets turned, then one fixed step of the game.
  // Whether the bullets turn (each every frame) or go back and forth on a line (turned round every
  // kStraightFrames frames: the frame of a direction is that of the opposite one, so they keep
  // their frames). The line is short: the bullets at the field's edges stay in the cameras' view.
  bool turning = true;
  static constexpr long kStraightFrames = 8;

  void update() {
    ++frame;
    for (std::size_t i = 0; i < bullets.size(); ++i)
      bullets[i]->motionVelocity.setPolar(kSpeed, phases[i] + (turning ? kTurn * double(frame)
                                                               : frame / kStraightFrames % 2 == 0 ? 0
                                                                                                  : std::numbers::pi));
    now += 1000.0 / 60;
    game->ticks = static_cast<int>(now);
    game->step();
  }

  // The game's draw into its cameras, then the display tree into the GL context.
  void draw(bool finish) {
    game->draw();
    SDL_GL_MakeCurrent(context->window, context->gl);
    stage->render(renderer);
    if (finish) glFinish();
  }

  std::vector<uint8_t> picture() {
    draw(true);
    return renderer.readPixels(0, 0, renderer.width(), renderer.height())->pixels();
  }

  int living() const {
    int n = 0;
    for (actor::Bullet* b : bullets) n += b->get_exists() && b->army != nullptr ? 1 : 0;
    return n;
  }

  // Quads of the bullets' texture in the cameras' batches.
  long bulletQuads() const {
    long quads = 0;
    for (auto* camera : gx::GxG::cameras->list)
      for (auto* item = camera->_drawStack._headOfDrawStack; item != nullptr; item = item->next)
        if (item->type == gx::graphics::tile::GxDrawItemType::TILES && item->graphics == bulletTexture)
          quads += static_cast<const gx::graphics::tile::GxDrawQuadsItem*>(item)->numQuads();
    return quads;
  }
};

// What a bullet's quad needs: its place and its frame's rectangle (a bullet's turn is drawn by
// choosing its frame: the sprite itself is not rotated).
struct PlainQuad {
  double x, y, u, v, width, height;
};

// The same vertex work written plainly: each quad's four vertices (position and texture
// coordinate, as floats) into one array.
struct PlainVertices {
  std::vector<PlainQuad> quads;
  std::vector<float> vertices;
  double textureWidth = 1, textureHeight = 1;

  void collect(const Field& f) {
    quads.clear();
    for (actor::Bullet* b : f.bullets) {
      const auto* r = b->get_frame()->get_frame();
      quads.push_back(
          {b->get_x() - b->offset->get_x(), b->get_y() - b->offset->get_y(), r->x, r->y, r->width, r->height});
    }
    if (const auto bitmap = f.bulletTexture != nullptr ? f.bulletTexture->get_bitmap() : nullptr) {
      textureWidth = bitmap->get_width();
      textureHeight = bitmap->get_height();
    }
    vertices.resize(quads.size() * 16);
  }

  void build() {
    float* out = vertices.data();
    const double tw = 1 / textureWidth, th = 1 / textureHeight;
    for (const PlainQuad& q : quads) {
      const double cx[4] = {0, q.width, 0, q.width}, cy[4] = {0, 0, q.height, q.height};
      for (int k = 0; k < 4; ++k) {
        *out++ = float(q.x + cx[k]);
        *out++ = float(q.y + cy[k]);
        *out++ = float((q.u + cx[k]) * tw);
        *out++ = float((q.v + cy[k]) * th);
      }
    }
  }
};

Field& field() {
  static Field* f = new Field();  // kept across repetitions: the steady state
  return *f;
}

// The fastest repetition of the frame drawn with the bullets hidden, in ms.
double withoutBulletsMs = 0;

// The frames drawn with the bullets shown, or hidden (the rest of the frame's cost).
void measure(benchmark::State& state, bool shown, bool turning = true) {
  Field& f = field();
  if (!f.failure.empty()) {
    state.SkipWithError(f.failure.c_str());
    return;
  }
  for (actor::Bullet* b : f.bullets) b->set_visible(shown);
  f.turning = turning;
  PlainVertices plain;
  long allocated = 0, frames = 0, quadsShort = 0;
  double drawSeconds = 0, gameDrawSeconds = 0, renderSeconds = 0, glSeconds = 0, finishSeconds = 0, plainSeconds = 0;
  double fastest = 1e300, plainFastest = 1e300;
  for (auto _ : state) {
    f.update();
    plain.collect(f);
    bench::ThreadAllocations frameAllocations;
    const auto t0 = Clock::now();
    f.game->draw();
    const auto t1 = Clock::now();
    SDL_GL_MakeCurrent(f.context->window, f.context->gl);
    f.stage->render(f.renderer);
    const auto t2 = Clock::now();
    allocated += frameAllocations.stop();
    glFinish();
    const auto t3 = Clock::now();
    plain.build();
    benchmark::DoNotOptimize(plain.vertices.data());
    const auto t4 = Clock::now();
    state.SetIterationTime(seconds(t0, t2));
    drawSeconds += seconds(t0, t2);
    gameDrawSeconds += seconds(t0, t1);
    renderSeconds += seconds(t1, t2);
    glSeconds += f.renderer.endFrameSeconds();
    finishSeconds += seconds(t2, t3);
    plainSeconds += seconds(t3, t4);
    fastest = std::min(fastest, seconds(t0, t2));
    plainFastest = std::min(plainFastest, seconds(t3, t4));
    if (f.bulletQuads() != (shown ? kBullets : 0)) ++quadsShort;
    ++frames;
  }
  for (actor::Bullet* b : f.bullets) b->set_visible(true);
  f.turning = true;
  const double perFrame = 1.0 / double(std::max(frames, 1L));
  const double drawMs = drawSeconds * 1e3 * perFrame, plainUs = plainSeconds * 1e6 * perFrame;
  using benchmark::Counter;
  state.counters["game_draw_us"] = gameDrawSeconds * 1e6 * perFrame;
  state.counters["render_us"] = renderSeconds * 1e6 * perFrame;
  state.counters["gl_calls_us"] = glSeconds * 1e6 * perFrame;
  state.counters["engine_us"] = (drawSeconds - glSeconds) * 1e6 * perFrame;
  state.counters["gl_finish_us"] = finishSeconds * 1e6 * perFrame;
  state.counters["fastest_frame_us"] = fastest * 1e6;
  state.counters["plain_us"] = plainUs;
  state.counters["plain_fastest_us"] = plainFastest * 1e6;
  state.counters["ratio_to_plain"] = drawSeconds / plainSeconds;
  state.counters["gl_draw_calls"] = f.renderer.drawCalls();
  state.counters["bullets"] = f.living();
  state.counters["allocs_per_frame"] = double(allocated) * perFrame;
  state.counters["picture_hash_low32"] = double(f.pictureHash & 0xFFFFFFFFu);
  state.counters["pixels_the_bullets_change"] = double(f.pixelsTheBulletsChange);
  if (quadsShort > 0) state.SkipWithError("a frame's cameras did not hold a quad for every shown bullet");
  if (f.living() != kBullets) state.SkipWithError("bullets left the field");
  if (!shown) {
    withoutBulletsMs = withoutBulletsMs > 0 ? std::min(withoutBulletsMs, drawMs) : drawMs;
    bench::check("bullets_hidden no_bullet_quads", quadsShort == 0 && f.living() == kBullets,
                 bench::format("%ld of %ld frames with bullet quads", quadsShort, frames));
    return;
  }
  const std::string name = turning ? "bullets_2000" : "bullets_2000_straight";
  bench::atMost(name + " draw_submission_ms", drawMs, 2.0, "ms",
                bench::format("game draw %.0f us, render %.0f us (GL calls %.0f us), glFinish %.0f us apart; plain "
                              "vertices %.0f us; bullets hidden %.2f ms",
                              gameDrawSeconds * 1e6 * perFrame, renderSeconds * 1e6 * perFrame,
                              glSeconds * 1e6 * perFrame, finishSeconds * 1e6 * perFrame, plainUs, withoutBulletsMs));
  bench::noAllocation(name + " allocs_per_frame", double(allocated), double(frames));
  bench::check(name + " a_quad_per_bullet", quadsShort == 0 && f.living() == kBullets,
               bench::format("%ld of %ld frames short", quadsShort, frames));
  // The field is some 640 x 620 pixels of the 930-pixel field's height, mostly covered by bullets.
  const long fieldPixels = long(f.renderer.width()) * f.renderer.height() / 10;
  bench::check(name + " the_bullets_show", f.pixelsTheBulletsChange >= fieldPixels,
               bench::format("%ld pixels change; picture %016llx", f.pixelsTheBulletsChange,
                             static_cast<unsigned long long>(f.pictureHash)));
}

void BM_BulletsHiddenDraw(benchmark::State& state) { measure(state, false); }
void BM_TwoThousandBulletsDraw(benchmark::State& state) { measure(state, true); }
void BM_TwoThousandStraightBulletsDraw(benchmark::State& state) { measure(state, true, false); }

}  // namespace

BENCHMARK(BM_BulletsHiddenDraw)->Apply(bench::gameFrames<120>);
BENCHMARK(BM_TwoThousandBulletsDraw)->Apply(bench::gameFrames<120>);
BENCHMARK(BM_TwoThousandStraightBulletsDraw)->Apply(bench::gameFrames<120>);
