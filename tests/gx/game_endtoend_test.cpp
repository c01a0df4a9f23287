// A small game on a real (hidden) window: the platform's frames drive the game
// object, a key press in the first state switches to the second one, at once or
// after the main camera has faded out.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gx/GxCamera.h"
#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "gx/GxSprite.h"
#include "gx/GxState.h"
#include "gx/input/GxKeyboard.h"
#include "hostkit/utils/Assets.h"
#include "save/SharedObject.h"
#include "scene/Lib.h"
#include "scene/display/Application.h"
#include "scene/render_support.h"
#include "support/hidden_window.h"

namespace {

using gx::GxG;
using gx::input::GxKey;
using scene_test::Rgba;

constexpr uint32_t kFirstBackground = 0xFF0000FF;   // blue
constexpr uint32_t kFirstSprite = 0xFFFF0000;       // red, 16 x 16 at (8, 8)
constexpr uint32_t kSecondBackground = 0xFF00FF00;  // green
constexpr double kFadeSeconds = 10.0 / 60;          // ten steps

struct Trace {
  std::vector<std::string> events;
  bool enterHeldInSecond = false;
};

class SecondState : public gx::GxState {
 public:
  explicit SecondState(Trace& trace) : trace(trace) {}
  void create() override {
    trace.events.push_back("second.create");
    set_bgColor(kSecondBackground);
  }
  void update(double elapsed) override {
    if (GxG::keys->justPressed.check(GxKey::ENTER)) trace.enterHeldInSecond = true;
    gx::GxState::update(elapsed);
  }
  Trace& trace;
};

// On Enter asks for the second state, at once or once the main camera has
// faded out to black.
class FirstState : public gx::GxState {
 public:
  FirstState(Trace& trace, bool fadeOut) : trace(trace), fadeOut(fadeOut) {}
  void create() override {
    trace.events.push_back("first.create");
    set_bgColor(kFirstBackground);
    add(std::make_unique<gx::GxSprite>(8, 8))->makeGraphic(16, 16, kFirstSprite);
  }
  void update(double elapsed) override {
    if (GxG::keys->justPressed.check(GxKey::ENTER)) {
      trace.events.push_back("first.enter");
      if (fadeOut) {
        GxG::camera->fade(0xFF000000, kFadeSeconds, false, [this] {
          trace.events.push_back("fade.complete");
          GxG::game->switchTo(std::make_unique<SecondState>(trace));
        });
      } else {
        GxG::game->switchTo(std::make_unique<SecondState>(trace));
      }
    }
    gx::GxState::update(elapsed);
  }
  void destroy() override {
    trace.events.push_back("first.destroy");
    gx::GxState::destroy();
  }
  Trace& trace;
  bool fadeOut;
};

// What one rendered frame showed.
struct Shown {
  bool second = false;
  double fadeAlpha = 0;  // of the main camera after the frame's step
  Rgba sprite{}, background{};
};

class GameEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    using hostkit::utils::AssetLibrary;
    using hostkit::utils::Assets;
    if (!Assets::getLibrary("default")) Assets::registerLibrary("default", AssetLibrary::fromEmbedded());
    auto window = test_support::openHiddenWindow("kestrune_e2e", 96, 64);
    storage = window.storage;
    app = std::move(window.app);
    if (!app) GTEST_SKIP() << "no window: " << window.error;
  }

  void TearDown() override {
    if (game) {
      scene::Lib::get_current()->removeChild(game.get());
      game.reset();
    }
    GxG::releaseStatics();
    app.reset();
    std::error_code ignored;
    std::filesystem::remove_all(storage, ignored);
  }

  // Starts a 96 x 64 game at zoom 1 on the window and runs the event loop.
  // Each frame advances the game's clock by one step, so the loop runs one
  // step per frame whatever the machine's speed; Enter is pressed after the
  // third frame. The run ends three frames after the second state appeared.
  std::vector<Shown> run(bool fadeOut) {
    GxG::initStatics();
    clock = 0;
    game = std::make_shared<gx::GxGame>(
        96, 64, [&] { return std::make_unique<FirstState>(trace, fadeOut); }, 1.0, 60, 60, true);
    game->getTimer = [&] { return clock; };
    scene::Lib::get_current()->addChild(game);
    app->stage()->set_frameRate(0);  // no pacing in the test

    std::vector<Shown> shown;
    int framesInSecond = 0;
    // Runs after the window's own frame: the game has stepped and the stage is
    // drawn.
    app->host().onRender.add([&] {
      clock += 17;
      Shown s;
      s.second = dynamic_cast<SecondState*>(game->_state) != nullptr;
      s.fadeAlpha = GxG::camera->_fxFadeAlpha;
      auto pixels = app->renderer().readPixels(0, 0, 96, 64);
      s.sprite = scene_test::px(*pixels, 15, 15);
      s.background = scene_test::px(*pixels, 60, 40);
      shown.push_back(s);
      if (shown.size() == 3) {
        SDL_Event down{};
        down.type = SDL_KEYDOWN;
        down.key.keysym.sym = SDLK_RETURN;
        down.key.keysym.scancode = SDL_SCANCODE_RETURN;
        SDL_PushEvent(&down);
      }
      if (s.second) ++framesInSecond;
      if (framesInSecond == 3 || shown.size() > 60) app->quit(0);
    });
    EXPECT_EQ(app->exec(), 0);
    return shown;
  }

  std::filesystem::path storage;
  std::unique_ptr<scene::display::Application> app;
  std::shared_ptr<gx::GxGame> game;
  int clock = 0;
  Trace trace;
};

// An opaque colour darkened by a black cover of the given strength.
Rgba darkened(uint32_t argb, double strength) {
  auto channel = [&](int shift) { return int(((argb >> shift) & 0xFF) * (1 - strength) + 0.5); };
  return {channel(16), channel(8), channel(0), 255};
}

TEST_F(GameEndToEnd, AKeyPressSwitchesToTheSecondState) {
  std::vector<Shown> shown = run(false);
  EXPECT_EQ(trace.events, (std::vector<std::string>{"first.create", "first.enter", "first.destroy", "second.create"}));
  // The step that reads the key requests the switch; the next step performs it.
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_FALSE(shown[3].second);
  EXPECT_TRUE(shown[4].second);
  // The switch released the keys: the press does not reach the second state.
  EXPECT_FALSE(trace.enterHeldInSecond);
}

TEST_F(GameEndToEnd, TheFirstStateFadesOutBeforeTheSwitch) {
  std::vector<Shown> shown = run(true);
  EXPECT_EQ(trace.events, (std::vector<std::string>{"first.create", "first.enter", "fade.complete", "first.destroy",
                                                    "second.create"}));
  // Frames 0-2 before the key, 3-12 fading (the camera follows the state in
  // the same step, so the first faded frame is the key's), 13 onwards the
  // second state: the switch comes in the step after the fade completed.
  ASSERT_EQ(shown.size(), 16u);
  for (size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const Shown& s = shown[i];
    if (i >= 13) {
      EXPECT_TRUE(s.second);
      EXPECT_EQ(s.fadeAlpha, 0);  // the new state's camera is not faded
      EXPECT_TRUE(scene_test::near(s.sprite, {0, 255, 0, 255}));
      EXPECT_TRUE(scene_test::near(s.background, {0, 255, 0, 255}));
      continue;
    }
    EXPECT_FALSE(s.second);
    const double strength = i < 3 ? 0 : (i - 2) / 10.0;
    EXPECT_NEAR(s.fadeAlpha, strength, 1e-5);
    // The cover lies over both the background and the state's sprite.
    EXPECT_TRUE(scene_test::near(s.sprite, darkened(kFirstSprite, s.fadeAlpha), 2));
    EXPECT_TRUE(scene_test::near(s.background, darkened(kFirstBackground, s.fadeAlpha), 2));
  }
}

}  // namespace
