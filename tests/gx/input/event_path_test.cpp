// The real input path on a hidden window: SDL events pushed into the platform's
// queue reach the engine's keyboard, and a virtual controller plugged in while
// the loop runs reaches the gamepad manager, through the display kit's loop; a
// held key's auto-repeat presses it anew after a sub-state opened.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "gx/GxState.h"
#include "gx/GxSubState.h"
#include "gx/input/GxGamepadManager.h"
#include "gx/input/GxKeyboard.h"
#include "hostkit/utils/Assets.h"
#include "save/SharedObject.h"
#include "scene/Lib.h"
#include "scene/display/Application.h"
#include "scene/ui/GameInput.h"
#include "support/virtual_pad.h"

namespace {

using gx::GxG;
using gx::input::GxGamepadLogicalID;
using gx::input::GxInputStatus;
using gx::input::GxKey;

// What the game saw in one step.
struct Seen {
  bool zJustPressed = false, zPressed = false, zJustReleased = false;
  bool padConnected = false, aJustPressed = false, aPressed = false;
};

// Records what each step saw, whether the state or its substate ran it; the
// state opens a substate in the step of the index given.
class RecordingState : public gx::GxState {
 public:
  RecordingState(std::vector<Seen>& steps, size_t openSubStateAt) : steps(steps), openSubStateAt(openSubStateAt) {}
  void update(double elapsed) override {
    record(steps);
    if (steps.size() == openSubStateAt + 1) openSubState(std::make_unique<Recording<gx::GxSubState>>(steps));
    gx::GxState::update(elapsed);
  }
  static void record(std::vector<Seen>& steps) {
    Seen s;
    s.zJustPressed = GxG::keys->justPressed.Z();
    s.zPressed = GxG::keys->pressed.Z();
    s.zJustReleased = GxG::keys->justReleased.Z();
    s.padConnected = GxG::gamepads->lastActive != nullptr;
    s.aJustPressed = GxG::gamepads->anyHasState(GxGamepadLogicalID::A, GxInputStatus::JUST_PRESSED);
    s.aPressed = GxG::gamepads->anyHasState(GxGamepadLogicalID::A, GxInputStatus::PRESSED);
    steps.push_back(s);
  }
  template <class Base>
  class Recording : public Base {
   public:
    explicit Recording(std::vector<Seen>& steps) : steps(steps) {}
    void update(double elapsed) override {
      record(steps);
      Base::update(elapsed);
    }
    std::vector<Seen>& steps;
  };

  std::vector<Seen>& steps;
  size_t openSubStateAt;
};

SDL_Event keyEvent(Uint32 type, Uint8 repeat = 0) {
  SDL_Event event{};
  event.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat;
  event.key.keysym.sym = SDLK_z;
  event.key.keysym.scancode = SDL_SCANCODE_Z;
  return event;
}

void push(const SDL_Event& event) {
  SDL_Event copy = event;
  SDL_PushEvent(&copy);
}

// The program's loop on a hidden window, with a game whose clock moves one
// step a frame. Step i runs in frame i + 1; an event pushed after frame n's
// render is read before the step of frame n + 1.
class InputEventPath : public testing::Test {
 protected:
  void SetUp() override {
    using hostkit::utils::AssetLibrary;
    using hostkit::utils::Assets;
    if (!Assets::getLibrary("default")) Assets::registerLibrary("default", AssetLibrary::fromEmbedded());
    storage = std::filesystem::temp_directory_path() / ("kestrune_input_" + std::to_string(::getpid()));
    std::filesystem::create_directories(storage);
    save::SharedObject::setStorageDirectory(storage.string() + "/");
    // The hidden window never has the focus; SDL drops controller input of
    // unfocused programs unless told otherwise.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    hostkit::app::WindowAttributes attributes;
    attributes.width = 64;
    attributes.height = 48;
    attributes.hidden = true;
    attributes.frameRate = 0;
    try {
      app = std::make_unique<scene::display::Application>();
      app->createWindow(attributes);
    } catch (const std::exception& e) {
      GTEST_SKIP() << "no window: " << e.what();
    }
    GxG::initStatics();
  }

  void TearDown() override {
    if (game != nullptr) scene::Lib::get_current()->removeChild(game.get());
    game.reset();
    if (app != nullptr) GxG::releaseStatics();
    app.reset();
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, nullptr);
    EXPECT_EQ(scene::ui::GameInput::current(), nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(storage, ignored);
  }

  // Runs the loop for this many frames, calling afterFrame(n) after frame n's
  // render; the state opens a substate in that step (or never).
  void run(int frameCount, const std::function<void(int)>& afterFrame, size_t openSubStateAt = SIZE_MAX) {
    game = std::make_shared<gx::GxGame>(
        64, 48, [&, openSubStateAt] { return std::make_unique<RecordingState>(steps, openSubStateAt); }, 1.0, 60, 60,
        true);
    game->getTimer = [this] { return clock; };
    scene::Lib::get_current()->addChild(game);
    app->stage()->set_frameRate(0);
    int frames = 0;
    app->host().onRender.add([&, frameCount] {
      clock += 17;  // one step per frame
      ++frames;
      afterFrame(frames);
      if (frames == frameCount) app->quit(0);
    });
    EXPECT_EQ(app->exec(), 0);
  }

  std::filesystem::path storage;
  std::unique_ptr<scene::display::Application> app;
  std::shared_ptr<gx::GxGame> game;
  std::vector<Seen> steps;
  int clock = 0;
};

TEST_F(InputEventPath, KeysAndAControllerReachTheEngineThroughTheLoop) {
  ASSERT_NE(app->gameInput(), nullptr);
  EXPECT_EQ(scene::ui::GameInput::current(), app->gameInput());
  int pad = -1;
  SDL_Joystick* joystick = nullptr;
  run(10, [&](int frame) {
    if (frame == 2) {
      pad = attachVirtualPad("Loop Pad");
    }
    if (frame == 4) {
      push(keyEvent(SDL_KEYDOWN));
      joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(pad));
      if (joystick != nullptr) SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    }
    if (frame == 7) push(keyEvent(SDL_KEYUP));
  });
  ASSERT_GE(pad, 0) << SDL_GetError();
  ASSERT_NE(joystick, nullptr);

  ASSERT_GE(steps.size(), 9u);
  EXPECT_FALSE(steps[1].padConnected);
  EXPECT_TRUE(steps[2].padConnected);
  EXPECT_FALSE(steps[3].zPressed);
  EXPECT_TRUE(steps[4].zJustPressed);
  EXPECT_TRUE(steps[4].aJustPressed);
  EXPECT_FALSE(steps[4].aPressed);
  EXPECT_TRUE(steps[5].zPressed);
  EXPECT_FALSE(steps[5].zJustPressed);
  EXPECT_TRUE(steps[5].aPressed);
  EXPECT_TRUE(steps[7].zJustReleased);
  EXPECT_FALSE(steps[8].zPressed);
}

// Fire held when a menu opens over the play (a sub-state: the inputs are
// reset): the key reads just released in the sub-state's first step, and the
// platform's next auto-repeat of the held key, however late it comes, presses
// it anew; the ones after it hold it.
TEST_F(InputEventPath, AHeldKeysAutoRepeatPressesItAnewInASubStateOpenedMeanwhile) {
  run(
      14,
      [](int frame) {
        if (frame == 2) push(keyEvent(SDL_KEYDOWN));
        if (frame == 3) push(keyEvent(SDL_KEYDOWN, 1));
        if (frame >= 6 && frame <= 9) push(keyEvent(SDL_KEYDOWN, 1));
        if (frame == 11) {
          push(keyEvent(SDL_KEYUP));
          push(keyEvent(SDL_KEYDOWN));
        }
      },
      4);
  ASSERT_GE(steps.size(), 13u);
  EXPECT_TRUE(steps[2].zJustPressed);
  EXPECT_TRUE(steps[3].zPressed);
  EXPECT_FALSE(steps[3].zJustPressed);
  EXPECT_TRUE(steps[4].zPressed);  // the step that opens the sub-state
  EXPECT_TRUE(steps[5].zJustReleased);
  EXPECT_FALSE(steps[5].zPressed);
  EXPECT_TRUE(steps[6].zJustPressed);  // the first auto-repeat after the reset
  for (size_t i = 7; i <= 10; ++i) {
    EXPECT_FALSE(steps[i].zJustPressed) << "step " << i;
    EXPECT_TRUE(steps[i].zPressed) << "step " << i;
  }
  EXPECT_TRUE(steps[11].zJustPressed);
  EXPECT_TRUE(steps[12].zPressed);
}

}  // namespace
