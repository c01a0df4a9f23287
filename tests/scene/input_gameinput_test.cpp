#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "scene/ui/GameInput.h"

namespace scene::ui {
namespace {

// Drives GameInput with SDL's virtual joysticks: real SDL devices and events,
// no hardware.
class GameInputTest : public testing::Test {
 protected:
  void SetUp() override {
    // The pads are read whether or not a window of the test program has the keyboard's focus (a
    // window system's windows, as under Wine, may have none).
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    pumpInto(nullptr);  // drop events of devices this machine may have
    _input = std::make_unique<GameInput>();
    _input->addEventListener("deviceAdded", [this](events::Event& e) {
      auto& event = static_cast<GameInputEvent&>(e);
      EXPECT_EQ(event.get_target(), _input.get());
      _log.push_back("added " + event.device->get_name());
    });
    _input->addEventListener("deviceRemoved", [this](events::Event& e) {
      auto& event = static_cast<GameInputEvent&>(e);
      _log.push_back("removed " + event.device->get_name());
      _removed.push_back(event.device);
    });
  }

  void TearDown() override {
    // Devices close before SDL goes away; quitting detaches the virtual ones.
    _removed.clear();
    _input.reset();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
  }

  // Attaches a virtual device; returns its SDL device index.
  int attach(SDL_JoystickType type, const char* name, int axes, int buttons, int hats) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = static_cast<Uint16>(type);
    desc.naxes = static_cast<Uint16>(axes);
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.nhats = static_cast<Uint16>(hats);
    desc.name = name;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    return index;
  }

  void pumpInto(GameInput* input) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (input != nullptr) input->handleEvent(event);
    }
  }

  // The virtual joystick behind a listed device, to move its controls.
  SDL_Joystick* joystickOf(const GameInputDevice& device) { return SDL_JoystickFromInstanceID(device.instanceId()); }

  std::unique_ptr<GameInput> _input;
  std::vector<std::string> _log;
  std::vector<std::shared_ptr<GameInputDevice>> _removed;
};

TEST_F(GameInputTest, ControllerReportsSixAxesThenFifteenButtons) {
  attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, "Virtual Pad", SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  pumpInto(_input.get());
  ASSERT_EQ(_input->get_numDevices(), 1);
  EXPECT_EQ(_log, std::vector<std::string>{"added Virtual Pad"});  // announced once

  auto device = _input->getDeviceAt(0);
  EXPECT_TRUE(device->isGameController());
  EXPECT_EQ(device->get_name(), "Virtual Pad");
  ASSERT_EQ(device->get_numControls(), 21);
  EXPECT_EQ(device->getControlAt(0)->get_id(), "AXIS_0");
  EXPECT_EQ(device->getControlAt(5)->get_id(), "AXIS_5");
  EXPECT_EQ(device->getControlAt(6)->get_id(), "BUTTON_0");
  EXPECT_EQ(device->getControlAt(20)->get_id(), "BUTTON_14");
  EXPECT_EQ(device->getControlAt(21), nullptr);
  EXPECT_EQ(device->getControlAt(-1), nullptr);

  device->set_enabled(true);
  SDL_Joystick* joystick = joystickOf(*device);
  ASSERT_NE(joystick, nullptr);

  // At rest: sticks centred, triggers and buttons at 0.
  SDL_JoystickUpdate();
  for (int i = 0; i < 21; ++i) {
    EXPECT_NEAR(device->getControlAt(i)->get_value(), 0.0, 1e-4) << "control " << i;
  }

  SDL_GameController* controller = SDL_GameControllerFromInstanceID(device->instanceId());
  ASSERT_NE(controller, nullptr);
  // Move the virtual device through its own numbering, read back in controller order.
  auto bindAxis = [&](SDL_GameControllerAxis axis) {
    return SDL_GameControllerGetBindForAxis(controller, axis).value.axis;
  };
  auto bindButton = [&](SDL_GameControllerButton button) {
    return SDL_GameControllerGetBindForButton(controller, button).value.button;
  };
  SDL_JoystickSetVirtualAxis(joystick, bindAxis(SDL_CONTROLLER_AXIS_LEFTX), 32767);
  SDL_JoystickSetVirtualAxis(joystick, bindAxis(SDL_CONTROLLER_AXIS_LEFTY), -32768);
  SDL_JoystickSetVirtualAxis(joystick, bindAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), 32767);
  SDL_JoystickSetVirtualButton(joystick, bindButton(SDL_CONTROLLER_BUTTON_A), 1);
  SDL_JoystickSetVirtualButton(joystick, bindButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), 1);
  SDL_JoystickUpdate();

  EXPECT_DOUBLE_EQ(device->getControlAt(0)->get_value(), 1.0);
  EXPECT_DOUBLE_EQ(device->getControlAt(1)->get_value(), -1.0);  // clamped, not below -1
  EXPECT_NEAR(device->getControlAt(5)->get_value(), 1.0, 1e-4);
  EXPECT_EQ(device->getControlAt(6)->get_value(), 1.0);   // A
  EXPECT_EQ(device->getControlAt(7)->get_value(), 0.0);   // B
  EXPECT_EQ(device->getControlAt(20)->get_value(), 1.0);  // d-pad right

  // A disabled device reads 0.
  device->set_enabled(false);
  EXPECT_EQ(device->getControlAt(0)->get_value(), 0.0);
  EXPECT_EQ(device->getControlAt(6)->get_value(), 0.0);
}

TEST_F(GameInputTest, UnmappableDeviceIsARawJoystickWithItsOwnControls) {
  attach(SDL_JOYSTICK_TYPE_UNKNOWN, "Odd Stick", 2, 3, 1);
  pumpInto(_input.get());
  ASSERT_EQ(_input->get_numDevices(), 1);
  auto device = _input->getDeviceAt(0);
  EXPECT_FALSE(device->isGameController());
  // Two axes, three buttons, four hat directions.
  ASSERT_EQ(device->get_numControls(), 9);
  EXPECT_EQ(device->getControlAt(1)->get_id(), "AXIS_1");
  EXPECT_EQ(device->getControlAt(2)->get_id(), "BUTTON_0");
  EXPECT_EQ(device->getControlAt(8)->get_id(), "BUTTON_6");

  device->set_enabled(true);
  SDL_Joystick* joystick = joystickOf(*device);
  SDL_JoystickSetVirtualAxis(joystick, 1, -16384);
  SDL_JoystickSetVirtualButton(joystick, 2, 1);
  SDL_JoystickSetVirtualHat(joystick, 0, SDL_HAT_LEFTUP);
  SDL_JoystickUpdate();

  EXPECT_EQ(device->getControlAt(0)->get_value(), 0.0);
  EXPECT_NEAR(device->getControlAt(1)->get_value(), -0.5, 1e-4);
  EXPECT_EQ(device->getControlAt(4)->get_value(), 1.0);  // button 2
  EXPECT_EQ(device->getControlAt(5)->get_value(), 1.0);  // hat up
  EXPECT_EQ(device->getControlAt(6)->get_value(), 0.0);  // hat down
  EXPECT_EQ(device->getControlAt(7)->get_value(), 1.0);  // hat left
  EXPECT_EQ(device->getControlAt(8)->get_value(), 0.0);  // hat right
}

TEST_F(GameInputTest, RemovalKeepsIdentitiesAndShiftsTheList) {
  const int first = attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, "Pad A", 6, 15, 0);
  attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, "Pad B", 6, 15, 0);
  pumpInto(_input.get());
  ASSERT_EQ(_input->get_numDevices(), 2);
  auto a = _input->getDeviceAt(0);
  auto b = _input->getDeviceAt(1);
  EXPECT_NE(a->instanceId(), b->instanceId());
  a->set_enabled(true);

  ASSERT_EQ(SDL_JoystickDetachVirtual(first), 0) << SDL_GetError();
  pumpInto(_input.get());

  EXPECT_EQ(_log, (std::vector<std::string>{"added Pad A", "added Pad B", "removed Pad A"}));
  ASSERT_EQ(_removed.size(), 1u);
  EXPECT_EQ(_removed[0], a);
  EXPECT_FALSE(a->connected());
  EXPECT_EQ(a->getControlAt(0)->get_value(), 0.0);

  ASSERT_EQ(_input->get_numDevices(), 1);
  EXPECT_EQ(_input->getDeviceAt(0), b);  // same device, now at index 0
  EXPECT_EQ(_input->indexOfInstance(b->instanceId()), 0);
  EXPECT_EQ(_input->indexOfInstance(a->instanceId()), -1);
  EXPECT_EQ(_input->getDeviceAt(1), nullptr);
}

TEST_F(GameInputTest, RefreshFindsDevicesConnectedEarlierOnce) {
  attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, "Early Pad", 6, 15, 0);
  pumpInto(nullptr);  // the events went by before this GameInput listened
  EXPECT_EQ(_input->get_numDevices(), 0);

  _input->refresh();
  _input->refresh();
  ASSERT_EQ(_input->get_numDevices(), 1);
  EXPECT_EQ(_log, std::vector<std::string>{"added Early Pad"});
}

}  // namespace
}  // namespace scene::ui
