// The gamepad manager with SDL's virtual joysticks behind the display kit's game
// input: real devices and events, no hardware.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>
#include <string>

#include "gx/input/GxGamepadManager.h"
#include "scene/ui/GameInput.h"

namespace {

using namespace gx::input;
using ID = GxGamepadLogicalID;

constexpr Sint16 kFull = 32767;
// Raw control ids of the standard layout.
constexpr int kButtonA = 6;

class GamepadManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    // Other tests of this program keep a hidden GL window for the whole run;
    // while a window exists and none has the focus, SDL drops controller input
    // unless told otherwise.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    pump();  // drop events of devices this machine may have
    input = std::make_unique<scene::ui::GameInput>();
    manager = std::make_unique<GxGamepadManager>(input.get());
  }

  void TearDown() override {
    manager.reset();
    input.reset();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
  }

  // Attaches a virtual device and lets the game input see it; returns its SDL device index.
  int attach(const char* name, SDL_JoystickType type = SDL_JOYSTICK_TYPE_GAMECONTROLLER) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = static_cast<Uint16>(type);
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = name;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    pump();
    return index;
  }

  void detach(int deviceIndex) {
    ASSERT_EQ(SDL_JoystickDetachVirtual(deviceIndex), 0) << SDL_GetError();
    pump();
  }

  void pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event))
      if (input != nullptr) input->handleEvent(event);
  }

  SDL_Joystick* joystickOf(const GxGamepad* pad) { return SDL_JoystickFromInstanceID(pad->_device->instanceId()); }

  // Sets a control of a pad's device and runs one engine step.
  void setButton(const GxGamepad* pad, int button, bool down) {
    SDL_JoystickSetVirtualButton(joystickOf(pad), button, down ? 1 : 0);
  }
  void setAxis(const GxGamepad* pad, int axis, Sint16 value) {
    SDL_JoystickSetVirtualAxis(joystickOf(pad), axis, value);
  }
  void step() {
    SDL_JoystickUpdate();
    pump();
    manager->update();
  }

  std::unique_ptr<scene::ui::GameInput> input;
  std::unique_ptr<GxGamepadManager> manager;
};

TEST_F(GamepadManagerTest, NoControllerAnswersNo) {
  step();
  EXPECT_FALSE(manager->anyHasState(ID::A, GxInputStatus::RELEASED));
  EXPECT_FALSE(manager->anyInput());
  EXPECT_EQ(manager->lastActive, nullptr);
}

TEST_F(GamepadManagerTest, AHeldButtonIsJustPressedForOneStep) {
  attach("Virtual Pad");
  GxGamepad* pad = manager->lastActive;
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->get_model(), GxGamepadModel::XINPUT);
  struct Row {
    bool down;
    bool pressed, justPressed, justReleased, anyInput;
  };
  const Row rows[] = {
      {true, false, true, false, true},   {true, true, false, false, true},    {true, true, false, false, true},
      {false, false, false, true, false}, {false, false, false, false, false},
  };
  int n = 0;
  for (const Row& r : rows) {
    setButton(pad, SDL_CONTROLLER_BUTTON_A, r.down);
    step();
    EXPECT_EQ(manager->anyHasState(ID::A, GxInputStatus::PRESSED), r.pressed) << n;
    EXPECT_EQ(manager->anyHasState(ID::A, GxInputStatus::JUST_PRESSED), r.justPressed) << n;
    EXPECT_EQ(manager->anyHasState(ID::A, GxInputStatus::JUST_RELEASED), r.justReleased) << n;
    EXPECT_EQ(manager->anyInput(), r.anyInput) << n;
    ++n;
  }
  EXPECT_FALSE(manager->anyHasState(ID::GUIDE, GxInputStatus::RELEASED));  // not mapped
}

// A reset (state switch, focus loss) forgets what was down: a button still
// held is just pressed again at the next update, while a stick direction
// waits until the stick comes back and crosses the threshold again.
TEST_F(GamepadManagerTest, AResetPressesAHeldButtonAgainButNotAHeldStick) {
  attach("Virtual Pad");
  GxGamepad* pad = manager->lastActive;
  setButton(pad, SDL_CONTROLLER_BUTTON_A, true);
  setAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, kFull);
  step();
  step();
  ASSERT_TRUE(manager->anyHasState(ID::A, GxInputStatus::PRESSED));
  ASSERT_TRUE(manager->anyHasState(ID::LEFT_STICK_DIGITAL_RIGHT, GxInputStatus::PRESSED));

  manager->reset();
  EXPECT_TRUE(manager->anyHasState(ID::A, GxInputStatus::RELEASED));
  step();
  EXPECT_TRUE(manager->anyHasState(ID::A, GxInputStatus::JUST_PRESSED));
  EXPECT_FALSE(manager->anyHasState(ID::LEFT_STICK_DIGITAL_RIGHT, GxInputStatus::JUST_PRESSED));
  step();
  EXPECT_TRUE(manager->anyHasState(ID::A, GxInputStatus::PRESSED));
  EXPECT_TRUE(manager->anyHasState(ID::LEFT_STICK_DIGITAL_RIGHT, GxInputStatus::RELEASED));

  setButton(pad, SDL_CONTROLLER_BUTTON_A, false);
  setAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
  step();
  setButton(pad, SDL_CONTROLLER_BUTTON_A, true);
  setAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, kFull);
  step();
  EXPECT_TRUE(manager->anyHasState(ID::A, GxInputStatus::JUST_PRESSED));
  EXPECT_TRUE(manager->anyHasState(ID::LEFT_STICK_DIGITAL_RIGHT, GxInputStatus::JUST_PRESSED));
}

TEST_F(GamepadManagerTest, DeadZones) {
  attach("Virtual Pad");
  GxGamepad* pad = manager->lastActive;
  const int axis = SDL_CONTROLLER_AXIS_LEFTX;
  struct Row {
    Sint16 value;
    std::optional<double> globalDeadZone;
    GxInputStatus state;  // of the axis control's own button after the step
    bool valueKept;       // whether the analog value passes the dead zone
  };
  const double exact = 9830 / 32767.0;
  const Row rows[] = {
      {4915, std::nullopt, GxInputStatus::RELEASED, false},  // just under 0.15
      {4916, std::nullopt, GxInputStatus::JUST_PRESSED, true},
      {9830, exact, GxInputStatus::PRESSED, false},  // exactly the dead zone: the state only settles
      {6554, 0.3, GxInputStatus::JUST_RELEASED, false},
  };
  for (const Row& r : rows) {
    manager->globalDeadZone = r.globalDeadZone;
    setAxis(pad, axis, r.value);
    step();
    EXPECT_EQ(pad->getButton(axis)->current, r.state) << r.value;
    EXPECT_EQ(pad->getAnalogAxisValueIndependent(axis) != 0, r.valueKept) << r.value;
  }
  manager->globalDeadZone.reset();

  // A stick at (0.12, 0.12): inside the dead zone per axis, outside it as a circle.
  setAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 3932);
  setAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 3932);
  step();
  EXPECT_EQ(pad->analog.value.get_LEFT_STICK_X(), 0);
  pad->deadZoneMode = GxGamepadDeadZoneMode::CIRCULAR;
  EXPECT_NEAR(pad->analog.value.get_LEFT_STICK_X(), 0.12, 1e-4);
  EXPECT_NEAR(pad->analog.value.get_LEFT_STICK_Y(), 0.12, 1e-4);
}

TEST_F(GamepadManagerTest, StickQueriesByName) {
  attach("Virtual Pad");
  GxGamepad* pad = manager->lastActive;
  setAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, kFull);
  step();
  EXPECT_TRUE(pad->analog.justMoved.get_LEFT_STICK_X());
  EXPECT_TRUE(pad->analog.justMoved.get_LEFT_STICK());
  EXPECT_FALSE(pad->analog.justMoved.get_LEFT_STICK_Y());
  EXPECT_NEAR(pad->analog.value.get_LEFT_STICK_X(), 1, 1e-9);
  setAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, kFull);
  step();
  EXPECT_FALSE(pad->analog.justMoved.get_LEFT_STICK());  // x is held, y alone just moved
  EXPECT_TRUE(pad->analog.justMoved.get_LEFT_STICK_Y());
  setAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, kFull);
  step();
  EXPECT_NEAR(pad->analog.value.get_LEFT_TRIGGER(), 1, 1e-9);
  EXPECT_TRUE(pad->justPressed.check(ID::LEFT_TRIGGER));
}

// The lists' named members read the controls of the standard layout.
TEST_F(GamepadManagerTest, ButtonListsNameTheControls) {
  attach("Virtual Pad");
  GxGamepad* pad = manager->lastActive;
  ASSERT_NE(pad, nullptr);
  setButton(pad, SDL_CONTROLLER_BUTTON_A, true);
  setButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  setAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kFull);
  step();
  EXPECT_TRUE(pad->justPressed.get_A());
  EXPECT_FALSE(pad->justPressed.get_B());
  EXPECT_TRUE(pad->justPressed.get_DPAD_LEFT());
  EXPECT_TRUE(pad->justPressed.get_DPAD());
  EXPECT_TRUE(pad->justPressed.get_RIGHT_TRIGGER_BUTTON());
  EXPECT_FALSE(pad->justPressed.get_LEFT_TRIGGER_BUTTON());
  EXPECT_FALSE(pad->justPressed.get_EXTRA_0());
  EXPECT_FALSE(pad->pressed.get_A()) << "the lists compare exactly: the first step is only just pressed";
  step();
  EXPECT_TRUE(pad->pressed.get_A());
  EXPECT_FALSE(pad->justPressed.get_A());
  setButton(pad, SDL_CONTROLLER_BUTTON_A, false);
  step();
  EXPECT_TRUE(pad->justReleased.get_A());
  EXPECT_TRUE(pad->pressed.get_DPAD());
}

TEST_F(GamepadManagerTest, UnpluggingAPadKeepsTheOthersIdentityAndState) {
  const int first = attach("Pad A");
  GxGamepad* a = manager->lastActive;
  attach("Pad B");
  GxGamepad* b = manager->lastActive;
  ASSERT_NE(a, b);
  EXPECT_EQ(a->id, 0);
  EXPECT_EQ(b->id, 1);
  EXPECT_EQ(manager->firstActive, a);
  setButton(b, SDL_CONTROLLER_BUTTON_B, true);
  step();
  step();

  detach(first);
  EXPECT_EQ(manager->gamepads()[0], nullptr);
  EXPECT_EQ(manager->gamepads()[1].get(), b);
  EXPECT_EQ(b->id, 1);
  EXPECT_EQ(manager->firstActive, nullptr);
  EXPECT_EQ(manager->lastActive, b);
  step();
  EXPECT_TRUE(manager->anyHasState(ID::B, GxInputStatus::PRESSED));  // still read from B

  // A new controller takes the free id and leaves B alone.
  attach("Pad C");
  GxGamepad* c = manager->lastActive;
  EXPECT_NE(c, b);
  EXPECT_EQ(c->id, 0);
  EXPECT_EQ(manager->firstActive, c);
  step();
  EXPECT_TRUE(b->checkStatusRaw(kButtonA + 1, GxInputStatus::PRESSED));

  // Removing the last active pad falls back to the remaining one.
  detach(SDL_NumJoysticks() - 1);
  EXPECT_EQ(manager->lastActive, b);
  EXPECT_EQ(manager->get_numActiveGamepads(), 1);
}

TEST_F(GamepadManagerTest, ADeviceAddedTwiceHasOneGamepad) {
  attach("Pad A");
  GxGamepad* pad = manager->lastActive;
  manager->addGamepad(input->getDeviceAt(0));
  EXPECT_EQ(manager->lastActive, pad);
  EXPECT_EQ(manager->get_numActiveGamepads(), 1);
  manager->addGamepad(nullptr);
  manager->removeGamepad(nullptr);
  EXPECT_EQ(manager->get_numActiveGamepads(), 1);
}

TEST_F(GamepadManagerTest, RawDevicesGetTheModelOfTheirName) {
  attach("Wireless Controller", SDL_JOYSTICK_TYPE_UNKNOWN);
  ASSERT_NE(manager->lastActive, nullptr);
  if (manager->lastActive->_device->isGameController()) GTEST_SKIP() << "SDL maps this device";
  EXPECT_EQ(manager->lastActive->get_model(), GxGamepadModel::PS4);
}

TEST_F(GamepadManagerTest, MappedControllersUseTheStandardLayoutWhateverTheirName) {
  attach("Wireless Controller");
  ASSERT_NE(manager->lastActive, nullptr);
  ASSERT_TRUE(manager->lastActive->_device->isGameController());
  EXPECT_EQ(manager->lastActive->get_model(), GxGamepadModel::XINPUT);
}

TEST_F(GamepadManagerTest, ControllersPresentAtStartAndDestroy) {
  attach("Pad A");
  attach("Pad B");
  manager.reset();
  manager = std::make_unique<GxGamepadManager>(input.get());
  ASSERT_EQ(manager->get_numActiveGamepads(), 2);
  EXPECT_EQ(manager->firstActive->id, 0);
  EXPECT_EQ(manager->lastActive->id, 1);
  manager->destroy();
  EXPECT_FALSE(input->hasEventListener(scene::ui::GameInputEvent::DEVICE_ADDED));
  EXPECT_FALSE(input->hasEventListener(scene::ui::GameInputEvent::DEVICE_REMOVED));
  EXPECT_EQ(manager->lastActive, nullptr);
}

}  // namespace
