/*
 * Turns the raw control values of an input device into button states and axis readings. Each
 * update polls the controls, stores their values in buttons kept by raw id, and lets stick axes
 * press or release extra direction buttons on the way. The query lists translate logical ids to
 * raw ids through the mapping of the current model and then ask the gamepad. Button queries see
 * the state left by the last update or reset, while getAxisValue reads the device at the moment of
 * the call.
 */
#include "gx/input/GxGamepad.h"

#include <cmath>

#include "gx/input/GxGamepadManager.h"
#include "scene/ui/GameInput.h"

namespace gx::input {

// ---- Query lists ----------------------------------------------------------

bool GxBaseGamepadList::get_ANY() const { return gamepad.anyButton(status); }

bool GxBaseGamepadList::check(int logicalID) const {
  return gamepad.mapping != nullptr && gamepad.checkStatusRaw(gamepad.mapping->getRawID(logicalID), status);
}

double GxGamepadAnalogValueList::getAxis(int logicalID) const { return gamepad.getAxis(logicalID); }

double GxGamepadAnalogValueList::getXAxis(int stickID) const {
  return gamepad.getAnalogXAxisValue(gamepad.mapping->getAnalogStick(stickID));
}

double GxGamepadAnalogValueList::getYAxis(int stickID) const {
  return gamepad.getYAxisRaw(gamepad.mapping->getAnalogStick(stickID));
}

bool GxGamepadAnalogStateList::checkRaw(int rawID, GxInputStatus s) const { return gamepad.checkStatusRaw(rawID, s); }

bool GxGamepadAnalogStateList::checkX(int stickID) const {
  const GxGamepadAnalogStick* stick = gamepad.mapping->getAnalogStick(stickID);
  return stick != nullptr && gamepad.checkStatusRaw(stick->x, status);
}

bool GxGamepadAnalogStateList::checkY(int stickID) const {
  const GxGamepadAnalogStick* stick = gamepad.mapping->getAnalogStick(stickID);
  return stick != nullptr && gamepad.checkStatusRaw(stick->y, status);
}

bool GxGamepadAnalogStateList::checkXY(int stickID) const {
  const GxGamepadAnalogStick* stick = gamepad.mapping->getAnalogStick(stickID);
  if (stick == nullptr) return false;
  const bool x = gamepad.checkStatusRaw(stick->x, status);
  const bool y = gamepad.checkStatusRaw(stick->y, status);
  // One axis alone is enough only if the other is at rest. For JUST_PRESSED, x just pressed with y
  // released gives true, but with y already held it gives false, since the stick was in use
  // before. For JUST_RELEASED, the stick does not count as let go while the other axis is still
  // held.
  auto resting = [this](int raw) {
    return gamepad.checkStatusRaw(raw, GxInputStatus::RELEASED) ||
           gamepad.checkStatusRaw(raw, GxInputStatus::JUST_RELEASED);
  };
  if (x && y) return true;
  if (x) return resting(stick->y);
  if (y) return resting(stick->x);
  return false;
}

bool GxGamepadMotionValueList::get_isSupported() const { return gamepad.mapping->supportsMotion; }

double GxGamepadMotionValueList::getAxis(int logicalID) const {
  return get_isSupported() ? gamepad.getAxis(logicalID) : 0.0;
}

bool GxGamepadPointerValueList::get_isSupported() const { return gamepad.mapping->supportsPointer; }

double GxGamepadPointerValueList::getAxis(int logicalID) const {
  return get_isSupported() ? gamepad.getAxis(logicalID) : 0.0;
}

// ---- Gamepad --------------------------------------------------------------

GxGamepad::GxGamepad(int id, GxGamepadManager* manager, std::optional<GxGamepadModel> model,
                     std::optional<GxGamepadAttachment> attachment)
    : id(id), manager(manager) {
  // The attachment has to be set before set_model, because createMappingForModel reads it when it
  // builds the mapping.
  this->attachment = attachment.value_or(GxGamepadAttachment::NONE);
  set_model(model.value_or(GxGamepadModel::XINPUT));
  detectedModel = _model;
}

GxGamepad::~GxGamepad() = default;

GxGamepadModel GxGamepad::set_model(GxGamepadModel model) {
  _model = model;
  // Buttons already stored keep their raw ids and states; only the translation from logical ids
  // changes, and detectedModel stays as the constructor set it.
  mapping = createMappingForModel(model);
  return model;
}

std::unique_ptr<GxGamepadMapping> GxGamepad::createMappingForModel(GxGamepadModel model) const {
  switch (model) {
    case GxGamepadModel::LOGITECH: return GxGamepadMapping::make<LogitechMapping>(attachment);
    case GxGamepadModel::OUYA: return GxGamepadMapping::make<OUYAMapping>(attachment);
    case GxGamepadModel::PS4: return GxGamepadMapping::make<PS4Mapping>(attachment);
    case GxGamepadModel::PSVITA: return GxGamepadMapping::make<PSVitaMapping>(attachment);
    case GxGamepadModel::MAYFLASH_WII_REMOTE: return GxGamepadMapping::make<MayflashWiiRemoteMapping>(attachment);
    case GxGamepadModel::WII_REMOTE: return GxGamepadMapping::make<WiiRemoteMapping>(attachment);
    case GxGamepadModel::MFI: return GxGamepadMapping::make<MFiMapping>(attachment);
    case GxGamepadModel::XINPUT:
    case GxGamepadModel::UNKNOWN: break;
  }
  return GxGamepadMapping::make<XInputMapping>(attachment);
}

void GxGamepad::update() {
  if (_device == nullptr) return;
  const int count = _device->get_numControls();
  for (int i = 0; i < count; ++i) {
    scene::ui::GameInputControl* control = _device->getControlAt(i);
    GxGamepadButton* button = getButton(i);
    const double value = control != nullptr ? control->get_value() : 0.0;
    // This has to run before button->value is overwritten, since a threshold crossing is found by
    // comparing the old value with the new one.
    if (isAxisForAnalogStick(i)) handleAxisMove(i, value, button->value);
    button->value = value;
    const double magnitude = std::abs(value);
    const double deadZone = get_deadZone();
    // A magnitude exactly equal to the dead zone matches neither branch and leaves the button as
    // it was.
    if (magnitude < deadZone) {
      button->release();
    } else if (magnitude > deadZone) {
      button->press();
    }
  }
  // A second pass, after the controls are polled, also reaches direction buttons whose raw ids lie
  // beyond the control count. Nothing in it may call getButton, which can resize the vector being
  // walked.
  for (const auto& button : _buttons) {
    if (button == nullptr) continue;
    if (!button->hasState(GxInputStatus::PRESSED)) button->heldFromBeforeFocus = false;
    button->update();
  }
}

// A button whose control is still down is pressed again by the next update
// (just pressed once more); a stick direction changes only when its axis
// crosses the threshold, so one held through a reset stays released until the
// stick comes back and crosses again.
void GxGamepad::reset() {
  for (const auto& button : _buttons)
    if (button != nullptr) button->reset();
  axis.fill(0);
}

void GxGamepad::resetForFocusLoss() {
  // The marks are set before reset, while the pressed state can still be read. The next update
  // drops the mark from a button that is no longer pressed.
  for (const auto& button : _buttons)
    if (button != nullptr && button->hasState(GxInputStatus::PRESSED)) button->heldFromBeforeFocus = true;
  reset();
}

void GxGamepad::destroy() {
  connected = false;
  _buttons.clear();
  axis.fill(0);
  manager = nullptr;
}

GxGamepadButton* GxGamepad::getButton(int rawID) {
  if (rawID < 0) return nullptr;
  const auto index = static_cast<size_t>(rawID);
  // Slots are filled on demand: asking for id 20 with 16 slots grows the list to 21 and leaves 16
  // to 19 null, which is why the loops over _buttons test for null.
  if (index >= _buttons.size()) _buttons.resize(index + 1);
  if (_buttons[index] == nullptr) _buttons[index] = std::make_unique<GxGamepadButton>(rawID);
  return _buttons[index].get();
}

bool GxGamepad::checkStatusRaw(int rawID, GxInputStatus status) const {
  if (rawID < 0 || static_cast<size_t>(rawID) >= _buttons.size()) return false;
  const auto& button = _buttons[static_cast<size_t>(rawID)];
  // The status must match exactly, so a button that is JUST_PRESSED does not answer to PRESSED
  // here. A query also creates no button, unlike getButton.
  return button != nullptr && button->current == status;
}

bool GxGamepad::anyButton(GxInputStatus status) const {
  for (const auto& button : _buttons)
    if (button != nullptr && button->hasState(status)) return true;
  return false;
}

bool GxGamepad::anyInput() const {
  if (anyButton(GxInputStatus::PRESSED)) return true;
  for (double value : axis)
    if (value != 0) return true;
  return false;
}

double GxGamepad::get_deadZone() const {
  if (manager != nullptr && manager->globalDeadZone) return *manager->globalDeadZone;
  return _deadZone;
}

double GxGamepad::getAxis(int logicalID) const {
  return getAnalogAxisValueIndependent(mapping != nullptr ? mapping->getRawID(logicalID) : -1);
}

double GxGamepad::getAxisValue(int rawAxisID) const {
  if (rawAxisID < 0 || _device == nullptr || !_device->get_enabled() || rawAxisID >= _device->get_numControls())
    return 0;
  const scene::ui::GameInputControl* control = _device->getControlAt(rawAxisID);
  double value = control != nullptr ? control->get_value() : 0.0;
  // The stick test comes first because it is false without a mapping, which keeps the next call
  // from using a null one.
  if (isAxisForAnalogStick(rawAxisID) && mapping->isAxisFlipped(rawAxisID)) value = -value;
  return value;
}

double GxGamepad::getAnalogAxisValueIndependent(int rawAxisID) const {
  const double value = getAxisValue(rawAxisID);
  return std::abs(value) > get_deadZone() ? value : 0.0;
}

double GxGamepad::getAnalogAxisValueCircular(const GxGamepadAnalogStick* stick, int rawAxisID) const {
  if (stick == nullptr) return 0;
  const double x = getAxisValue(stick->x);
  const double y = getAxisValue(stick->y);
  // The length of both axes together is tested, not the one asked for. With a dead zone of 0.2 and
  // both axes at 0.15 the length is about 0.21, so 0.15 is returned, where the independent mode
  // would give 0.
  return std::sqrt(x * x + y * y) > get_deadZone() ? getAxisValue(rawAxisID) : 0.0;
}

double GxGamepad::getAnalogXAxisValue(const GxGamepadAnalogStick* stick) const {
  if (stick == nullptr) return 0;
  return deadZoneMode == GxGamepadDeadZoneMode::CIRCULAR ? getAnalogAxisValueCircular(stick, stick->x)
                                                         : getAnalogAxisValueIndependent(stick->x);
}

double GxGamepad::getAnalogYAxisValue(const GxGamepadAnalogStick* stick) const {
  if (stick == nullptr) return 0;
  return deadZoneMode == GxGamepadDeadZoneMode::CIRCULAR ? getAnalogAxisValueCircular(stick, stick->y)
                                                         : getAnalogAxisValueIndependent(stick->y);
}

bool GxGamepad::isAxisForAnalogStick(int rawAxisID) const {
  if (mapping == nullptr) return false;
  const GxGamepadAnalogStick* left = mapping->leftStick;
  const GxGamepadAnalogStick* right = mapping->rightStick;
  return (left != nullptr && (rawAxisID == left->x || rawAxisID == left->y)) ||
         (right != nullptr && (rawAxisID == right->x || rawAxisID == right->y));
}

void GxGamepad::handleAxisMove(int rawAxisID, double newValue, double oldValue) {
  if (mapping == nullptr) return;
  // Both values are flipped, so the comparison of old and new still describes one movement in one
  // direction.
  if (mapping->isAxisFlipped(rawAxisID)) {
    newValue = -newValue;
    oldValue = -oldValue;
  }
  const GxGamepadAnalogStick* stick = nullptr;
  const GxGamepadAnalogStick* left = mapping->leftStick;
  const GxGamepadAnalogStick* right = mapping->rightStick;
  if (left != nullptr && (rawAxisID == left->x || rawAxisID == left->y)) {
    stick = left;
  } else if (right != nullptr && (rawAxisID == right->x || rawAxisID == right->y)) {
    stick = right;
  }
  if (stick == nullptr || stick->mode == GxAnalogToDigitalMode::ONLY_ANALOG) return;
  // Both directions are checked on each move, because a stick thrown from one side to the other
  // within one update has to press the new direction and release the old one.
  handleAxisMoveSub(*stick, rawAxisID, newValue, oldValue, 1.0);
  handleAxisMoveSub(*stick, rawAxisID, newValue, oldValue, -1.0);
}

void GxGamepad::handleAxisMoveSub(const GxGamepadAnalogStick& stick, int rawAxisID, double value, double oldValue,
                                  double sign) {
  int raw = -1;
  if (rawAxisID == stick.x) {
    raw = sign < 0 ? stick.rawLeft : stick.rawRight;
  } else if (rawAxisID == stick.y) {
    raw = sign < 0 ? stick.rawUp : stick.rawDown;
  }
  // A negative id means no button for this direction; getButton would return null for it, and the
  // calls below use its result unchecked.
  if (raw < 0) return;
  const double threshold = stick.digitalThreshold;
  const double a = sign * value;
  const double b = sign * oldValue;
  // Multiplying by sign lets one test serve both directions. With a threshold of 0.5, x going from
  // -0.2 to -0.8 gives a = 0.8 and b = 0.2 for sign -1, so rawLeft is pressed; for sign 1 both
  // stay below the threshold and nothing happens. Further movement beyond the threshold does not
  // press again.
  if (a > threshold && b <= threshold) {
    getButton(raw)->press();
  } else if (a <= threshold && b > threshold) {
    getButton(raw)->release();
  }
}

}  // namespace gx::input
