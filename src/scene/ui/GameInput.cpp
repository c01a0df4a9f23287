/*
 * Opens joysticks and game controllers through SDL, keeps the open ones in a list and reads their
 * controls on demand. Device events and `refresh` both end in `addDevice`, which skips devices
 * already listed, so either may run first or repeat. A control stores no value: it asks its
 * device, which turns the control's index back into an SDL axis, button or hat direction. That
 * works because `buildControls` and `readControl` share one index layout, axes first, then
 * buttons, then hat directions; a change to one must be made in the other.
 */
#include "scene/ui/GameInput.h"

#include <algorithm>

namespace scene::ui {
namespace {

// Dividing by 32767 makes full positive travel exactly 1, but -32768 would give about -1.00003, so
// the clamp also trims that end. With a minValue of 0, negative readings become 0.
double scaleAxis(Sint16 raw, double minValue) { return std::clamp(static_cast<double>(raw) / 32767.0, minValue, 1.0); }

}  // namespace

// ---- GameInputControl ------------------------------------------------------

GameInputControl::GameInputControl(GameInputDevice* device, int index, std::string id, double minValue, double maxValue)
    : _device(device), _index(index), _id(std::move(id)), _minValue(minValue), _maxValue(maxValue) {}

// Every call reads SDL's state afresh. The device owns its controls and `_device` is a plain
// pointer, so a control must not be used after its device is destroyed.
double GameInputControl::get_value() const { return _device->readControl(_index); }

// ---- GameInputDevice -------------------------------------------------------

std::shared_ptr<GameInputDevice> GameInputDevice::open(int deviceIndex) {
  // The constructor is private, which std::make_shared could not reach, hence the explicit new.
  std::shared_ptr<GameInputDevice> device(new GameInputDevice());
  if (SDL_IsGameController(deviceIndex)) {
    device->_controller = SDL_GameControllerOpen(deviceIndex);
  }
  // Tests the handle rather than SDL's earlier answer, so a mapped device that fails to open as a
  // controller is still tried as a raw joystick.
  if (device->_controller != nullptr) {
    device->_joystick = SDL_GameControllerGetJoystick(device->_controller);
    const char* name = SDL_GameControllerName(device->_controller);
    device->_name = name != nullptr ? name : "";
    device->_axes = kControllerAxes;
    device->_buttons = kControllerButtons;
  } else {
    device->_joystick = SDL_JoystickOpen(deviceIndex);
    if (device->_joystick == nullptr) return nullptr;
    const char* name = SDL_JoystickName(device->_joystick);
    device->_name = name != nullptr ? name : "";
    // SDL reports a failed count as a negative number; zero keeps the loops and index sums built
    // on these counts valid.
    device->_axes = std::max(0, SDL_JoystickNumAxes(device->_joystick));
    device->_buttons = std::max(0, SDL_JoystickNumButtons(device->_joystick));
    device->_hats = std::max(0, SDL_JoystickNumHats(device->_joystick));
  }
  // Kept as a plain number so that the device can still be identified after `close` drops the
  // handles.
  device->_instanceId = SDL_JoystickInstanceID(device->_joystick);
  device->buildControls();
  return device;
}

GameInputDevice::~GameInputDevice() { close(); }

// A control's index is its position in `_controls`. A raw joystick with 2 axes, 10 buttons and 1
// hat gets indices 0-1 for the axes, 2-11 for the buttons and 12-15 for the hat, whose directions
// are named BUTTON_10 to BUTTON_13.
void GameInputDevice::buildControls() {
  for (int i = 0; i < _axes; ++i) {
    // Triggers rest at 0 and only go up.
    const bool trigger =
        isGameController() && (i == SDL_CONTROLLER_AXIS_TRIGGERLEFT || i == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    _controls.push_back(std::make_unique<GameInputControl>(this, static_cast<int>(_controls.size()),
                                                           "AXIS_" + std::to_string(i), trigger ? 0.0 : -1.0, 1.0));
  }
  const int buttonControls = _buttons + 4 * _hats;
  for (int i = 0; i < buttonControls; ++i) {
    _controls.push_back(std::make_unique<GameInputControl>(this, static_cast<int>(_controls.size()),
                                                           "BUTTON_" + std::to_string(i), 0.0, 1.0));
  }
}

GameInputControl* GameInputDevice::getControlAt(int index) {
  if (index < 0 || index >= get_numControls()) return nullptr;
  return _controls[static_cast<size_t>(index)].get();
}

double GameInputDevice::readControl(int index) const {
  // `_enabled` starts out false, so a newly opened device reads 0 everywhere until
  // `set_enabled(true)`.
  if (!_enabled || _joystick == nullptr || index < 0 || index >= get_numControls()) return 0.0;
  if (index < _axes) {
    const double minValue = _controls[static_cast<size_t>(index)]->get_minValue();
    const Sint16 raw = _controller != nullptr
                           ? SDL_GameControllerGetAxis(_controller, static_cast<SDL_GameControllerAxis>(index))
                           : SDL_JoystickGetAxis(_joystick, index);
    return scaleAxis(raw, minValue);
  }
  int button = index - _axes;
  if (_controller != nullptr) {
    return SDL_GameControllerGetButton(_controller, static_cast<SDL_GameControllerButton>(button)) != 0 ? 1.0 : 0.0;
  }
  if (button < _buttons) return SDL_JoystickGetButton(_joystick, button) != 0 ? 1.0 : 0.0;
  // What remains counts hat directions, four to a hat. With 2 axes, 10 buttons and 1 hat, index 14
  // becomes 12, then 2: hat 0, direction 2, which is left.
  button -= _buttons;
  static constexpr Uint8 kHatDirections[4] = {SDL_HAT_UP, SDL_HAT_DOWN, SDL_HAT_LEFT, SDL_HAT_RIGHT};
  const Uint8 hat = SDL_JoystickGetHat(_joystick, button / 4);
  // SDL combines hat directions as bits, so a diagonal such as up-left makes two of the four
  // controls read 1.
  return (hat & kHatDirections[button % 4]) != 0 ? 1.0 : 0.0;
}

// Closing the controller also releases the joystick handle obtained from it, so only one branch
// may run. Clearing both pointers makes a second call harmless, which matters because the
// destructor calls this again after a removal.
void GameInputDevice::close() {
  if (_controller != nullptr) {
    SDL_GameControllerClose(_controller);
  } else if (_joystick != nullptr) {
    SDL_JoystickClose(_joystick);
  }
  _controller = nullptr;
  _joystick = nullptr;
}

// ---- GameInput -------------------------------------------------------------

GameInput::~GameInput() {
  if (_current == this) _current = nullptr;
  // Others may still share ownership of a device; closing here ends its SDL use with this list,
  // and such a device then reads 0.
  for (const auto& device : _devices) device->close();
}

std::shared_ptr<GameInputDevice> GameInput::getDeviceAt(int index) const {
  if (index < 0 || index >= get_numDevices()) return nullptr;
  return _devices[static_cast<size_t>(index)];
}

int GameInput::indexOfInstance(SDL_JoystickID instanceId) const {
  for (size_t i = 0; i < _devices.size(); ++i) {
    if (_devices[i]->instanceId() == instanceId) return static_cast<int>(i);
  }
  return -1;
}

void GameInput::handleEvent(const SDL_Event& event) {
  switch (event.type) {
    // SDL announces a mappable device twice (as a joystick, then as a
    // controller); the first announcement opens it, the second finds it listed.
    case SDL_JOYDEVICEADDED: addDevice(event.jdevice.which); break;
    // For the two added events `which` is a position in SDL's device list; for the two removed
    // events it is an instance id. The two must not be swapped.
    case SDL_CONTROLLERDEVICEADDED: addDevice(event.cdevice.which); break;
    case SDL_JOYDEVICEREMOVED: removeDevice(event.jdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: removeDevice(event.cdevice.which); break;
    default: break;
  }
}

void GameInput::refresh() {
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) addDevice(i);
}

void GameInput::addDevice(int deviceIndex) {
  const SDL_JoystickID instanceId = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  // A negative id means SDL has no device at this position.
  if (instanceId < 0 || indexOfInstance(instanceId) >= 0) return;
  std::shared_ptr<GameInputDevice> device = GameInputDevice::open(deviceIndex);
  if (device == nullptr) return;
  _devices.push_back(device);
  GameInputEvent event(GameInputEvent::DEVICE_ADDED, device);
  dispatchEvent(event);
}

void GameInput::removeDevice(SDL_JoystickID instanceId) {
  const int index = indexOfInstance(instanceId);
  if (index < 0) return;
  // This copy keeps the device alive once the list lets go of it, so that it can be closed and
  // handed to listeners.
  std::shared_ptr<GameInputDevice> device = _devices[static_cast<size_t>(index)];
  _devices.erase(_devices.begin() + index);
  device->close();
  GameInputEvent event(GameInputEvent::DEVICE_REMOVED, device);
  dispatchEvent(event);
}

}  // namespace scene::ui
