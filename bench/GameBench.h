#pragma once
// What the benchmarks of the running game share: a hidden window with a GL context as the
// program's window has, and the program's class-wide start-up (engine statics, pattern runtime,
// game::startUp) with the embedded assets and a save folder of the benchmark's own.

#include <SDL2/SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "bloc/Utility.h"
#include "game/Settings.h"
#include "game/StartUp.h"
#include "gx/GxG.h"
#include "save/SharedObject.h"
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

}  // namespace bench
