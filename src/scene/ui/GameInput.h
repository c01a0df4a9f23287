// Game controllers and joysticks, as the engine's gamepads read them.
//
// `GameInput` keeps the list of connected devices by index and announces
// "deviceAdded" and "deviceRemoved". It learns about devices from the SDL events
// that the platform's event loop hands to `handleEvent` (on the main thread), and
// `refresh` picks up devices that were connected before it existed.
//
// A device that SDL's game-controller API recognises offers 21 controls in a
// fixed order: six axes "AXIS_0" to "AXIS_5" (left stick x and y, right stick x
// and y, left and right trigger), then fifteen buttons "BUTTON_0" to "BUTTON_14"
// (A, B, X, Y, back, guide, start, left and right stick click, left and right
// shoulder, d-pad up, down, left and right). Stick axes run from -1 to 1, triggers
// and buttons from 0 to 1 and rest at 0; extra buttons (paddles, touchpad, ...)
// are not reported. A device SDL cannot map is opened as a raw joystick and
// offers its own controls: its axes, then its buttons, then four buttons (up,
// down, left, right) per hat.
//
// A device keeps SDL's joystick instance id as its identity for its whole life;
// its index in the list changes when an earlier device is removed.
//
// Needs SDL's game-controller subsystem; destroy the GameInput before it quits.
#pragma once

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_gamecontroller.h>
#include <SDL2/SDL_joystick.h>

#include <memory>
#include <string>
#include <vector>

#include "scene/events/Event.h"
#include "scene/events/EventDispatcher.h"

namespace scene::ui {

class GameInputDevice;

class GameInputControl {
 public:
  GameInputControl(GameInputDevice* device, int index, std::string id, double minValue, double maxValue);

  // "AXIS_<n>" or "BUTTON_<n>".
  const std::string& get_id() const { return _id; }
  double get_minValue() const { return _minValue; }
  double get_maxValue() const { return _maxValue; }
  // The control's present value; 0 while the device is disabled or gone.
  double get_value() const;
  GameInputDevice* get_device() const { return _device; }

 private:
  GameInputDevice* _device;
  int _index;
  std::string _id;
  double _minValue;
  double _maxValue;
};

class GameInputDevice {
 public:
  static constexpr int kControllerAxes = 6;
  static constexpr int kControllerButtons = 15;

  ~GameInputDevice();
  GameInputDevice(const GameInputDevice&) = delete;
  GameInputDevice& operator=(const GameInputDevice&) = delete;

  // Opens the device SDL lists at `deviceIndex`: as a game controller when SDL
  // can map it, else as a raw joystick. Null when SDL cannot open it.
  static std::shared_ptr<GameInputDevice> open(int deviceIndex);

  const std::string& get_name() const { return _name; }
  // The instance id in text form, unique for the program's run.
  std::string get_id() const { return std::to_string(_instanceId); }
  SDL_JoystickID instanceId() const { return _instanceId; }
  bool isGameController() const { return _controller != nullptr; }
  // False once SDL reported the device removed; its controls then read 0.
  bool connected() const { return _joystick != nullptr; }

  bool get_enabled() const { return _enabled; }
  void set_enabled(bool value) { _enabled = value; }

  int get_numControls() const { return static_cast<int>(_controls.size()); }
  // Null outside 0 to get_numControls() - 1.
  GameInputControl* getControlAt(int index);

  // Reads control `index` from SDL's current state, scaled to its range.
  double readControl(int index) const;

  // Closes the SDL handles; called when the device is removed.
  void close();

 private:
  GameInputDevice() = default;
  void buildControls();

  std::string _name;
  SDL_JoystickID _instanceId = -1;
  SDL_GameController* _controller = nullptr;
  SDL_Joystick* _joystick = nullptr;  // owned only when _controller is null
  int _axes = 0;
  int _buttons = 0;
  int _hats = 0;
  bool _enabled = false;
  std::vector<std::unique_ptr<GameInputControl>> _controls;
};

// "deviceAdded" or "deviceRemoved", dispatched by GameInput.
class GameInputEvent : public events::Event {
 public:
  static constexpr const char* DEVICE_ADDED = "deviceAdded";
  static constexpr const char* DEVICE_REMOVED = "deviceRemoved";

  GameInputEvent(std::string type, std::shared_ptr<GameInputDevice> device)
      : events::Event(std::move(type)), device(std::move(device)) {}

  std::shared_ptr<GameInputDevice> device;
};

class GameInput : public events::EventDispatcher {
 public:
  GameInput() = default;
  ~GameInput() override;

  // The program's one game input (the display kit's application makes it), or null.
  static GameInput* current() { return _current; }
  static void setCurrent(GameInput* input) { _current = input; }

  int get_numDevices() const { return static_cast<int>(_devices.size()); }
  // Null outside 0 to get_numDevices() - 1.
  std::shared_ptr<GameInputDevice> getDeviceAt(int index) const;
  // The index of the device with this instance id, or -1.
  int indexOfInstance(SDL_JoystickID instanceId) const;

  // Consumes SDL's device-added and device-removed events (controller and
  // joystick); any other event is ignored. "deviceAdded" is dispatched once the
  // device is in the list, "deviceRemoved" once it has left it (the event still
  // carries it; it reads 0 from then on).
  void handleEvent(const SDL_Event& event);
  // Adds every device SDL lists that is not yet in the list, announcing each.
  void refresh();

 private:
  void addDevice(int deviceIndex);
  void removeDevice(SDL_JoystickID instanceId);

  std::vector<std::shared_ptr<GameInputDevice>> _devices;
  static inline GameInput* _current = nullptr;
};

}  // namespace scene::ui
