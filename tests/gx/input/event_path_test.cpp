// The real input path on a hidden window: SDL events pushed into the platform's
// queue reach the engine's keyboard, and a virtual controller plugged in while
// the loop runs reaches the gamepad manager, through the display kit's loop.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "gx/GxState.h"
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

class RecordingState : public gx::GxState {
 public:
  explicit RecordingState(std::vector<Seen>& steps) : steps(steps) {}
  void update(double elapsed) override {
    Seen s;
    s.zJustPressed = GxG::keys->justPressed.Z();
    s.zPressed = GxG::keys->pressed.Z();
    s.zJustReleased = GxG::keys->justReleased.Z();
    s.padConnected = GxG::gamepads->lastActive != nullptr;
    s.aJustPressed = GxG::gamepads->anyHasState(GxGamepadLogicalID::A, GxInputStatus::JUST_PRESSED);
    s.aPressed = GxG::gamepads->anyHasState(GxGamepadLogicalID::A, GxInputStatus::PRESSED);
    steps.push_back(s);
    gx::GxState::update(elapsed);
  }
  std::vector<Seen>& steps;
};

SDL_Event keyEvent(Uint32 type) {
  SDL_Event event{};
  event.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = SDLK_z;
  event.key.keysym.scancode = SDL_SCANCODE_Z;
  return event;
}

TEST(InputEventPath, KeysAndAControllerReachTheEngineThroughTheLoop) {
  using hostkit::utils::AssetLibrary;
  using hostkit::utils::Assets;
  if (!Assets::getLibrary("default")) Assets::registerLibrary("default", AssetLibrary::fromEmbedded());
  const auto storage = std::filesystem::temp_directory_path() / ("kestrune_input_" + std::to_string(::getpid()));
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
  std::unique_ptr<scene::display::Application> app;
  try {
    app = std::make_unique<scene::display::Application>();
    app->createWindow(attributes);
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no window: " << e.what();
  }
  ASSERT_NE(app->gameInput(), nullptr);
  EXPECT_EQ(scene::ui::GameInput::current(), app->gameInput());

  GxG::initStatics();
  std::vector<Seen> steps;
  int clock = 0;
  auto game = std::make_shared<gx::GxGame>(
      64, 48, [&] { return std::make_unique<RecordingState>(steps); }, 1.0, 60, 60, true);
  game->getTimer = [&] { return clock; };
  scene::Lib::get_current()->addChild(game);
  app->stage()->set_frameRate(0);

  int frames = 0;
  int pad = -1;
  SDL_Joystick* joystick = nullptr;
  app->host().onRender.add([&] {
    clock += 17;  // one step per frame
    ++frames;
    if (frames == 2) {
      pad = attachVirtualPad("Loop Pad");
    }
    if (frames == 4) {
      SDL_Event down = keyEvent(SDL_KEYDOWN);
      SDL_PushEvent(&down);
      joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(pad));
      if (joystick != nullptr) SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    }
    if (frames == 7) {
      SDL_Event up = keyEvent(SDL_KEYUP);
      SDL_PushEvent(&up);
    }
    if (frames == 10) app->quit(0);
  });
  EXPECT_EQ(app->exec(), 0);
  ASSERT_GE(pad, 0) << SDL_GetError();
  ASSERT_NE(joystick, nullptr);

  // Step i ran in frame i + 1; an event pushed after frame n's render is read
  // before the step of frame n + 1.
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

  scene::Lib::get_current()->removeChild(game.get());
  game.reset();
  GxG::releaseStatics();
  app.reset();
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, nullptr);
  EXPECT_EQ(scene::ui::GameInput::current(), nullptr);
  std::error_code ignored;
  std::filesystem::remove_all(storage, ignored);
}

}  // namespace
