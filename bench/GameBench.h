#pragma once
// What the benchmarks of the running game share: a hidden window with a GL context as the
// program's window has, and the program's class-wide start-up (engine statics, pattern runtime,
// game::startUp) with the embedded assets and a save folder of the benchmark's own.

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bloc/Utility.h"
#include "game/PlayState.h"
#include "game/Settings.h"
#include "game/StartUp.h"
#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "hostkit/app/MainThread.h"
#include "save/SharedObject.h"
#include "scene/Lib.h"
#include "scene/display/Stage.h"
#include "scene/gl/Renderer.h"
#include "scene/ui/KeyTable.h"
#include "support/embedded_assets.h"

namespace bench {

// A hidden window with a GL context; stencilBits asks for a stencil buffer (counting covered
// pixels draws into one).
struct GlContext {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  GlContext(int width, int height, int stencilBits = 0) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    if (stencilBits > 0) SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, stencilBits);
    window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window != nullptr) gl = SDL_GL_CreateContext(window);
  }
};

// The game's class-wide state as the program starts it, its settings read from an empty slot in
// a folder named after the benchmark and the process. The music is not played: a track is decoded
// once, not per frame, so it would only lengthen the set-up.
struct GameStartUp {
  std::filesystem::path storage;

  explicit GameStartUp(const std::string& name) {
    storage = std::filesystem::temp_directory_path() / ("kestrune_bench_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(storage);
    save::SharedObject::setStorageDirectory(storage.string() + "/");
    test_support::useEmbeddedAssets();
    gx::GxG::initStatics();
    bloc::initRuntime();
    game::startUp();
    game::Settings::playMusic = false;
  }

  ~GameStartUp() {
    std::error_code ignored;
    std::filesystem::remove_all(storage, ignored);
  }

  GameStartUp(const GameStartUp&) = delete;
  GameStartUp& operator=(const GameStartUp&) = delete;
};

// The game on a stage of its own, started as the program starts one: the loading screen, its
// pattern files read on the worker, then the decision key held until play starts (it stays held:
// the ship fires). The clock the game reads moves as the frames do; failure names what went wrong.
struct StagePlay {
  static constexpr int kDecisionKey = 90;  // Z: the decision and fire key

  GameStartUp startUp;
  std::shared_ptr<scene::display::Stage> stage;
  std::shared_ptr<gx::GxGame> game;
  std::unique_ptr<GlContext> context;
  scene::gl::Renderer renderer;
  double now = 0;
  std::string failure;

  StagePlay(const std::string& name, const std::string& stageName) : startUp(name) {
    const int width = game::Settings::screenWidth, height = game::Settings::screenHeight;
    context = std::make_unique<GlContext>(width, height);
    stage = std::make_shared<scene::display::Stage>(width, height);
    scene::Lib::attach(stage);
    game = std::make_shared<gx::GxGame>(
        width, height,
        [stageName] {
          auto play = std::make_unique<game::PlayState>();
          play->setStage(stageName);
          return play;
        },
        1.0, 60, 60, true);
    game->getTimer = [this] { return static_cast<int>(now); };
    scene::Lib::get_current()->addChild(game);
    gx::GxG::worldDivisions = 4;
    platformFrames(2);
    key(true);
    for (int i = 0; i < 3000 && play() != nullptr && play()->subState != nullptr; ++i) {
      hostkit::app::MainThread::pump();
      platformFrames(1);
      if (i % 50 == 49) SDL_Delay(1);
    }
    if (play() == nullptr || play()->subState != nullptr) failure = stageName + " never started";
  }

  ~StagePlay() {
    if (game) {
      if (game->get_parent() != nullptr) game->get_parent()->removeChild(game.get());
      game.reset();
    }
  }

  StagePlay(const StagePlay&) = delete;
  StagePlay& operator=(const StagePlay&) = delete;

  game::PlayState* play() const { return dynamic_cast<game::PlayState*>(game->_state); }

  void key(bool down) {
    stage->dispatchKey(down,
                       scene::ui::KeyCodes{.charCode = kDecisionKey + 32, .keyCode = kDecisionKey, .altKey = false});
  }

  // Whole frames as the platform runs them (step and draw).
  void platformFrames(int count) {
    for (int i = 0; i < count; ++i) {
      now += 1000.0 / 60;
      stage->enterFrame();
    }
  }
};

// How a frame benchmark of the running game is run: `Frames` frames a repetition timed by the
// benchmark itself, five repetitions, and their minimum, the figure to compare with the goal on
// a machine that may be shared. BENCHMARK(BM_Frame)->Apply(bench::gameFrames<120>);
inline double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

template <int Frames, benchmark::TimeUnit Unit = benchmark::kMicrosecond>
void gameFrames(benchmark::internal::Benchmark* b) {
  b->Iterations(Frames)->UseManualTime()->Repetitions(5)->ComputeStatistics("min", minimum)->Unit(Unit);
}

}  // namespace bench
