// The input mapping: movement angle, brake and shoot from keys held on the
// stage, one engine step at a time.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "game/Menu.h"
#include "game/Settings.h"
#include "game/UserInput.h"
#include "game_world.h"
#include "gx/input/GxKey.h"
#include "scene/ui/GameInput.h"
#include "support/counting_new.h"
#include "support/virtual_pad.h"

namespace {

using game::UserInput;
using gx::input::GxInputStatus;
using gx::input::GxKey;
using Action = UserInput::Action;

class InputState : public gx::GxState {
 public:
  void create() override { input = add(std::make_unique<UserInput>()); }
  UserInput* input = nullptr;
};

class UserInputTest : public game_test::GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    start([] { return std::make_unique<InputState>(); });
    frame();
    input = current<InputState>()->input;
    ASSERT_NE(input, nullptr);
  }

  // Holds exactly these keys from the next step on.
  void hold(const std::vector<int>& keys) {
    for (int key : held)
      if (!std::count(keys.begin(), keys.end(), key)) stage->dispatchKey(false, game_test::keyCodes(key));
    for (int key : keys)
      if (!held.count(key)) stage->dispatchKey(true, game_test::keyCodes(key));
    held = std::set<int>(keys.begin(), keys.end());
    frame();
  }

  UserInput* input = nullptr;
  std::set<int> held;
};

TEST_F(UserInputTest, DirectionsGiveTheEightScreenAngles) {
  struct Case {
    std::vector<int> keys;
    bool moving;
    double angle;
  } cases[] = {
      {{GxKey::UP}, true, -90},
      {{GxKey::UP, GxKey::LEFT}, true, -135},
      {{GxKey::W, GxKey::D}, true, -45},
      {{GxKey::DOWN}, true, 90},
      {{GxKey::S, GxKey::A}, true, 135},
      {{GxKey::NUMPADTWO, GxKey::NUMPADSIX}, true, 45},
      {{GxKey::LEFT}, true, 180},
      {{GxKey::RIGHT}, true, 0},
      {{GxKey::UP, GxKey::DOWN, GxKey::RIGHT}, true, 0},  // opposites cancel
      {{GxKey::LEFT, GxKey::RIGHT, GxKey::NUMPADEIGHT}, true, -90},
  };
  for (const Case& c : cases) {
    hold({});
    hold(c.keys);
    EXPECT_EQ(input->isMoving, c.moving);
    EXPECT_EQ(input->movingAngle, c.angle) << "keys starting " << c.keys.front();
  }
}

TEST_F(UserInputTest, NoDirectionKeepsTheLastAngle) {
  hold({GxKey::LEFT, GxKey::DOWN});
  ASSERT_EQ(input->movingAngle, 135);
  hold({GxKey::UP, GxKey::DOWN});
  EXPECT_FALSE(input->isMoving);
  EXPECT_EQ(input->movingAngle, 135);
  hold({});
  EXPECT_FALSE(input->isMoving);
  EXPECT_EQ(input->movingAngle, 135);
}

TEST_F(UserInputTest, BrakeAndShootKeys) {
  struct Case {
    std::vector<int> keys;
    bool braking, shooting;
  } cases[] = {
      {{GxKey::SHIFT}, true, false},      {{GxKey::K}, true, false},
      {{GxKey::NUMPADZERO}, true, false}, {{GxKey::Z}, false, true},
      {{GxKey::SPACE}, false, true},      {{GxKey::ENTER, GxKey::SHIFT}, true, true},
      {{GxKey::X}, false, false},         {{}, false, false},
  };
  for (const Case& c : cases) {
    hold(c.keys);
    EXPECT_EQ(input->isBraking, c.braking);
    EXPECT_EQ(input->isShooting, c.shooting);
  }
}

// Each action asked on one of its keys: just pressed in the step the key goes
// down, pressed then and while it is held; no other action is asked.
TEST_F(UserInputTest, EachActionIsAskedOnItsKeysInBothStates) {
  const std::pair<Action, int> cases[] = {
      {Action::Up, GxKey::NUMPADEIGHT}, {Action::Down, GxKey::S},       {Action::Left, GxKey::LEFT},
      {Action::Right, GxKey::D},        {Action::Decide, GxKey::J},     {Action::Cancel, GxKey::L},
      {Action::Special, GxKey::SHIFT},  {Action::Pause, GxKey::ESCAPE},
  };
  for (const auto& [asked, key] : cases) {
    SCOPED_TRACE(key);
    hold({});
    hold({key});
    for (Action action : UserInput::actions()) {
      EXPECT_EQ(input->is(action, GxInputStatus::JUST_PRESSED), action == asked);
      EXPECT_EQ(input->is(action, GxInputStatus::PRESSED), action == asked);
    }
    hold({key});
    EXPECT_FALSE(input->is(asked, GxInputStatus::JUST_PRESSED)) << "held";
    EXPECT_TRUE(input->is(asked, GxInputStatus::PRESSED)) << "held";
    // A screen without a mapping hears no key.
    EXPECT_FALSE(UserInput::is(nullptr, asked, GxInputStatus::PRESSED));
  }
}

// A new action without keys of its own fails here: each key of the keyboard
// held alone, every action answers to at least one of them.
TEST_F(UserInputTest, EveryActionHasItsKeys) {
  std::set<Action> answered;
  for (const auto& [name, code] : GxKey::fromStringMap()) {
    if (code == GxKey::ANY) continue;
    hold({});
    hold({code});
    for (Action action : UserInput::actions())
      if (input->is(action, GxInputStatus::PRESSED)) answered.insert(action);
  }
  ASSERT_FALSE(UserInput::actions().empty());
  for (Action action : UserInput::actions())
    EXPECT_EQ(answered.count(action), 1u) << "action " << static_cast<int>(action) << " has no key";
}

TEST_F(UserInputTest, EachMappingHasItsOwnKeyLists) {
  UserInput other;
  other.decideKeys.push_back(GxKey::X);
  EXPECT_EQ(input->decideKeys, (std::vector<int>{GxKey::Z, GxKey::J, GxKey::SPACE, GxKey::ENTER}));
  EXPECT_EQ(input->pauseKeys, (std::vector<int>{GxKey::ESCAPE, GxKey::I, GxKey::NUMPADSEVEN}));
  EXPECT_EQ(input->cancelKeys, (std::vector<int>{GxKey::X, GxKey::L, GxKey::NUMPADFIVE}));
}

TEST_F(UserInputTest, BindableGamepadButtons) {
  std::vector<int> bindable;
  for (const auto& [id, mapped] : UserInput::gamepadButtonMap()) {
    EXPECT_EQ(id, mapped);
    bindable.push_back(id);
  }
  EXPECT_EQ(bindable, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 10, 15, 16, 17, 18, 26, 27, 28, 29, 30, 31, 32, 33}));
  // Before any gamepad has been used nothing was just pressed.
  EXPECT_EQ(UserInput::gamepadJustPressedIntID(), -1);
}

// The same mapping read from a gamepad: a virtual game controller behind the
// display kit's game input, its events pumped before each step.
class UserInputPadTest : public game_test::GameWorld {
 protected:
  void SetUp() override {
    // The pad is read while no window has the keyboard's focus: a drawing test earlier in the
    // program may have left a hidden window, and SDL drops pad input for unfocused programs.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) GTEST_SKIP() << SDL_GetError();
    pump();  // drop events of devices this machine may have
    gameInput = std::make_unique<scene::ui::GameInput>();
    scene::ui::GameInput::setCurrent(gameInput.get());
    GameWorld::SetUp();
    start([] { return std::make_unique<InputState>(); });
    frame();
    input = current<InputState>()->input;
    ASSERT_NE(input, nullptr);
    device = attachVirtualPad("Virtual Pad");
    ASSERT_GE(device, 0) << SDL_GetError();
    pump();
    joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(joystick, nullptr);
  }

  void TearDown() override {
    if (gameInput == nullptr) return;
    if (device >= 0) SDL_JoystickDetachVirtual(device);
    pump();
    GameWorld::TearDown();
    scene::ui::GameInput::setCurrent(nullptr);
    gameInput.reset();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
  }

  void pump() {
    SDL_JoystickUpdate();
    SDL_Event event;
    while (SDL_PollEvent(&event))
      if (gameInput != nullptr) gameInput->handleEvent(event);
  }

  // Holds exactly these buttons and stick values from the next step on, for
  // `steps` steps. A gamepad control counts as held from its second step on:
  // in its first it is only just pressed.
  void hold(const std::vector<int>& buttons, Sint16 stickX = 0, Sint16 stickY = 0, int steps = 2) {
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
      SDL_JoystickSetVirtualButton(joystick, b, std::count(buttons.begin(), buttons.end(), b) ? 1 : 0);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, stickX);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, stickY);
    pump();
    frames(steps);
  }

  std::unique_ptr<scene::ui::GameInput> gameInput;
  int device = -1;
  SDL_Joystick* joystick = nullptr;
  UserInput* input = nullptr;
};

constexpr Sint16 kFull = 32767;

TEST_F(UserInputPadTest, DirectionPadAndLeftStickGiveTheScreenAngles) {
  struct Case {
    std::vector<int> buttons;
    Sint16 x, y;
    bool moving;
    double angle;
  } cases[] = {
      {{SDL_CONTROLLER_BUTTON_DPAD_UP}, 0, 0, true, -90},
      {{SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT}, 0, 0, true, 45},
      {{SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT}, 0, 0, false, 45},  // opposites cancel
      {{}, -kFull, 0, true, 180},
      {{}, kFull, -kFull, true, -45},
      {{}, 0, kFull, true, 90},
      {{}, 3000, -3000, false, 90},                            // inside the dead zone
      {{SDL_CONTROLLER_BUTTON_DPAD_UP}, 0, kFull, false, 90},  // pad up against stick down
      {{}, 0, 0, false, 90},
  };
  for (const Case& c : cases) {
    hold({});
    hold(c.buttons, c.x, c.y);
    EXPECT_EQ(input->isMoving, c.moving) << "case with stick " << c.x << ", " << c.y;
    if (c.moving) {
      EXPECT_EQ(input->movingAngle, c.angle) << "case with stick " << c.x << ", " << c.y;
    }
  }
}

TEST_F(UserInputPadTest, FireAndFocusButtonsFollowTheSettings) {
  struct Case {
    std::vector<int> buttons;
    bool braking, shooting;
  } cases[] = {
      {{SDL_CONTROLLER_BUTTON_A}, false, true},
      {{SDL_CONTROLLER_BUTTON_X}, true, false},
      {{SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_X}, true, true},
      {{SDL_CONTROLLER_BUTTON_B}, false, false},
      {{}, false, false},
  };
  for (const Case& c : cases) {
    hold(c.buttons);
    EXPECT_EQ(input->isBraking, c.braking);
    EXPECT_EQ(input->isShooting, c.shooting);
  }
  // Buttons bound elsewhere in the settings.
  game::Settings::fireButtonID = 1;
  game::Settings::focusButtonID = 3;
  hold({SDL_CONTROLLER_BUTTON_B});
  EXPECT_TRUE(input->isShooting);
  hold({SDL_CONTROLLER_BUTTON_Y});
  EXPECT_TRUE(input->isBraking);
  EXPECT_FALSE(input->isShooting);
  game::Settings::fireButtonID = 0;
  game::Settings::focusButtonID = 2;
}

// Each action asked on one of its gamepad controls, the buttons as the
// settings bind them: a control is in exactly one state per step, just
// pressed in the first and pressed from the second on. A screen without a
// mapping hears the gamepads all the same.
TEST_F(UserInputPadTest, EachActionIsAskedOnItsControlsOneStateAtATime) {
  struct Case {
    Action asked;
    int button;
    Sint16 x, y;
  } cases[] = {
      {Action::Up, SDL_CONTROLLER_BUTTON_DPAD_UP, 0, 0},     {Action::Down, -1, 0, kFull},
      {Action::Left, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0, 0}, {Action::Right, -1, kFull, 0},
      {Action::Decide, SDL_CONTROLLER_BUTTON_A, 0, 0},       {Action::Cancel, SDL_CONTROLLER_BUTTON_B, 0, 0},
      {Action::Special, SDL_CONTROLLER_BUTTON_X, 0, 0},      {Action::Pause, SDL_CONTROLLER_BUTTON_Y, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.asked));
    const std::vector<int> buttons = c.button < 0 ? std::vector<int>{} : std::vector<int>{c.button};
    hold({});
    hold(buttons, c.x, c.y, 1);
    for (Action action : UserInput::actions()) {
      EXPECT_EQ(input->is(action, GxInputStatus::JUST_PRESSED), action == c.asked);
      EXPECT_FALSE(input->is(action, GxInputStatus::PRESSED));
    }
    EXPECT_TRUE(UserInput::is(nullptr, c.asked, GxInputStatus::JUST_PRESSED));
    hold(buttons, c.x, c.y, 1);
    EXPECT_FALSE(input->is(c.asked, GxInputStatus::JUST_PRESSED));
    EXPECT_TRUE(input->is(c.asked, GxInputStatus::PRESSED));
    EXPECT_TRUE(UserInput::is(nullptr, c.asked, GxInputStatus::PRESSED));
  }
  // Cancel and pause follow their bindings too.
  game::Settings::cancelButtonID = 7;
  game::Settings::pauseButtonID = 1;
  hold({});
  hold({SDL_CONTROLLER_BUTTON_B}, 0, 0, 1);
  EXPECT_TRUE(input->is(Action::Pause, GxInputStatus::JUST_PRESSED));
  EXPECT_FALSE(input->is(Action::Cancel, GxInputStatus::JUST_PRESSED));
  hold({});
  hold({SDL_CONTROLLER_BUTTON_START}, 0, 0, 1);
  EXPECT_TRUE(input->is(Action::Cancel, GxInputStatus::JUST_PRESSED));
  game::Settings::cancelButtonID = 1;
  game::Settings::pauseButtonID = 3;
}

// The ship and every menu read the actions each step: reading them, with a gamepad in use and
// buttons held on it, allocates nothing.
TEST_F(UserInputPadTest, ReadingTheActionsAllocatesNothing) {
  game::FreshInput fresh(input);
  hold({SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_DPAD_UP}, 0, kFull);
  fresh.open();
  int pressed = 0;
  const long made = counting_new::allocationsDuring([&] {
    input->update(1.0 / 60);
    fresh.update();
    for (Action action : UserInput::actions())
      for (GxInputStatus status : {GxInputStatus::JUST_PRESSED, GxInputStatus::PRESSED})
        pressed += int(input->is(action, status)) + int(UserInput::is(nullptr, action, status)) +
                   int(fresh.justPressed(action));
  });
  EXPECT_EQ(made, 0);
  EXPECT_EQ(pressed, 6);  // fire, up and down, each held, by the mapping and by the gamepads alone
  EXPECT_TRUE(input->isShooting);
}

TEST_F(UserInputPadTest, TheFirstBindableButtonJustPressedIsReported) {
  hold({});
  EXPECT_EQ(UserInput::gamepadJustPressedIntID(), -1);
  hold({SDL_CONTROLLER_BUTTON_Y}, 0, 0, 1);
  EXPECT_EQ(UserInput::gamepadJustPressedIntID(), 3);
  hold({SDL_CONTROLLER_BUTTON_Y}, 0, 0, 1);
  EXPECT_EQ(UserInput::gamepadJustPressedIntID(), -1) << "held, no longer just pressed";
}

}  // namespace
