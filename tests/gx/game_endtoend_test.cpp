// A small game on a real (hidden) window: the platform's frames drive the game
// object, a key press in the first state switches to the second one.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "gx/GxState.h"
#include "gx/input/GxKeyboard.h"
#include "save/SharedObject.h"
#include "scene/Lib.h"
#include "scene/display/Application.h"

namespace {

using gx::GxG;
using gx::input::GxKey;

struct Trace {
  std::vector<std::string> events;
  bool enterHeldInSecond = false;
};

class SecondState : public gx::GxState {
 public:
  explicit SecondState(Trace& trace) : trace(trace) {}
  void create() override { trace.events.push_back("second.create"); }
  void update(double elapsed) override {
    if (GxG::keys->justPressed.check(GxKey::ENTER)) trace.enterHeldInSecond = true;
    gx::GxState::update(elapsed);
  }
  Trace& trace;
};

class FirstState : public gx::GxState {
 public:
  explicit FirstState(Trace& trace) : trace(trace) {}
  void create() override { trace.events.push_back("first.create"); }
  void update(double elapsed) override {
    if (GxG::keys->justPressed.check(GxKey::ENTER)) {
      trace.events.push_back("first.enter");
      GxG::game->switchTo(std::make_unique<SecondState>(trace));
    }
    gx::GxState::update(elapsed);
  }
  void destroy() override {
    trace.events.push_back("first.destroy");
    gx::GxState::destroy();
  }
  Trace& trace;
};

TEST(GameEndToEnd, AKeyPressSwitchesToTheSecondState) {
  auto storage = std::filesystem::temp_directory_path() / ("kestrune_e2e_" + std::to_string(::getpid()));
  std::filesystem::create_directories(storage);
  save::SharedObject::setStorageDirectory(storage.string() + "/");
  hostkit::app::WindowAttributes attributes;
  attributes.width = 96;
  attributes.height = 64;
  attributes.hidden = true;
  attributes.frameRate = 0;
  std::unique_ptr<scene::display::Application> app;
  try {
    app = std::make_unique<scene::display::Application>();
    app->createWindow(attributes);
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no window: " << e.what();
  }
  GxG::initStatics();
  Trace trace;
  int clock = 0;
  auto game = std::make_shared<gx::GxGame>(96, 64, [&] { return std::make_unique<FirstState>(trace); }, 1.0, 60,
                                           60, true);
  // Each frame advances the game's clock by one step: the loop runs one step
  // per frame whatever the machine's speed.
  game->getTimer = [&] { return clock; };
  scene::Lib::get_current()->addChild(game);
  app->stage()->set_frameRate(0);  // no pacing in the test

  int frames = 0;
  int framesInSecond = 0;
  app->host().onRender.add([&] {
    ++frames;
    clock += 17;
    if (frames == 3) {
      SDL_Event down{};
      down.type = SDL_KEYDOWN;
      down.key.keysym.sym = SDLK_RETURN;
      down.key.keysym.scancode = SDL_SCANCODE_RETURN;
      SDL_PushEvent(&down);
    }
    if (dynamic_cast<SecondState*>(game->_state) != nullptr) ++framesInSecond;
    if (framesInSecond == 3 || frames > 60) app->quit(0);
  });
  EXPECT_EQ(app->exec(), 0);
  EXPECT_EQ(trace.events, (std::vector<std::string>{"first.create", "first.enter", "first.destroy", "second.create"}));
  EXPECT_EQ(framesInSecond, 3);
  // The switch released the keys: the press does not reach the second state.
  EXPECT_FALSE(trace.enterHeldInSecond);

  scene::Lib::get_current()->removeChild(game.get());
  game.reset();
  GxG::release();
  app.reset();
  std::error_code ignored;
  std::filesystem::remove_all(storage, ignored);
}

}  // namespace
