#pragma once
// One connected game controller as the engine sees it. Once per step it reads
// every control of its device into one button per raw id (the key states of
// GxInput plus the analog value), turns stick movement into digital direction
// buttons and answers by raw id or, through its model's mapping, by logical id.

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "gx/input/GxGamepadAnalogStick.h"
#include "gx/input/GxGamepadMapping.h"
#include "gx/input/GxInput.h"
#include "gx/util/IGxDestroyable.h"

namespace scene::ui {
class GameInputDevice;
}

namespace gx::input {

class GxGamepad;
class GxGamepadManager;

class GxGamepadButton : public GxInput {
 public:
  using GxInput::GxInput;
  // The control's value as read by the last update.
  double value = 0;
  // Down when the window lost the focus: the press that the first read after
  // the loss reports again is that old hold, not a new one. Lasts until the
  // control is read up.
  bool heldFromBeforeFocus = false;
};

// The query lists: each holds its gamepad (and a status) and asks it.
class GxBaseGamepadList {
 public:
  GxBaseGamepadList(GxInputStatus status, GxGamepad& gamepad) : status(status), gamepad(gamepad) {}
  // Whether any button has the list's status.
  bool get_ANY() const;
  // Whether the logical control has the list's status (exact comparison).
  bool check(int logicalID) const;
  GxInputStatus status;
  GxGamepad& gamepad;
};

// One query per named control: pad->justPressed.get_A() asks whether A went
// down since the previous step (exact status, as `check`).
class GxGamepadButtonList : public GxBaseGamepadList {
 public:
  using GxBaseGamepadList::GxBaseGamepadList;

  bool get_A() const { return check(GxGamepadLogicalID::A); }
  bool get_B() const { return check(GxGamepadLogicalID::B); }
  bool get_X() const { return check(GxGamepadLogicalID::X); }
  bool get_Y() const { return check(GxGamepadLogicalID::Y); }
  bool get_LEFT_SHOULDER() const { return check(GxGamepadLogicalID::LEFT_SHOULDER); }
  bool get_RIGHT_SHOULDER() const { return check(GxGamepadLogicalID::RIGHT_SHOULDER); }
  bool get_BACK() const { return check(GxGamepadLogicalID::BACK); }
  bool get_START() const { return check(GxGamepadLogicalID::START); }
  bool get_LEFT_STICK_CLICK() const { return check(GxGamepadLogicalID::LEFT_STICK_CLICK); }
  bool get_RIGHT_STICK_CLICK() const { return check(GxGamepadLogicalID::RIGHT_STICK_CLICK); }
  bool get_GUIDE() const { return check(GxGamepadLogicalID::GUIDE); }
  bool get_DPAD_UP() const { return check(GxGamepadLogicalID::DPAD_UP); }
  bool get_DPAD_DOWN() const { return check(GxGamepadLogicalID::DPAD_DOWN); }
  bool get_DPAD_LEFT() const { return check(GxGamepadLogicalID::DPAD_LEFT); }
  bool get_DPAD_RIGHT() const { return check(GxGamepadLogicalID::DPAD_RIGHT); }
  bool get_LEFT_TRIGGER() const { return check(GxGamepadLogicalID::LEFT_TRIGGER); }
  bool get_RIGHT_TRIGGER() const { return check(GxGamepadLogicalID::RIGHT_TRIGGER); }
  bool get_LEFT_ANALOG_STICK() const { return check(GxGamepadLogicalID::LEFT_ANALOG_STICK); }
  bool get_RIGHT_ANALOG_STICK() const { return check(GxGamepadLogicalID::RIGHT_ANALOG_STICK); }
  bool get_TILT_PITCH() const { return check(GxGamepadLogicalID::TILT_PITCH); }
  bool get_TILT_ROLL() const { return check(GxGamepadLogicalID::TILT_ROLL); }
  bool get_POINTER_X() const { return check(GxGamepadLogicalID::POINTER_X); }
  bool get_POINTER_Y() const { return check(GxGamepadLogicalID::POINTER_Y); }
  bool get_LEFT_STICK_DIGITAL_UP() const { return check(GxGamepadLogicalID::LEFT_STICK_DIGITAL_UP); }
  bool get_LEFT_STICK_DIGITAL_RIGHT() const { return check(GxGamepadLogicalID::LEFT_STICK_DIGITAL_RIGHT); }
  bool get_LEFT_STICK_DIGITAL_DOWN() const { return check(GxGamepadLogicalID::LEFT_STICK_DIGITAL_DOWN); }
  bool get_LEFT_STICK_DIGITAL_LEFT() const { return check(GxGamepadLogicalID::LEFT_STICK_DIGITAL_LEFT); }
  bool get_RIGHT_STICK_DIGITAL_UP() const { return check(GxGamepadLogicalID::RIGHT_STICK_DIGITAL_UP); }
  bool get_RIGHT_STICK_DIGITAL_RIGHT() const { return check(GxGamepadLogicalID::RIGHT_STICK_DIGITAL_RIGHT); }
  bool get_RIGHT_STICK_DIGITAL_DOWN() const { return check(GxGamepadLogicalID::RIGHT_STICK_DIGITAL_DOWN); }
  bool get_RIGHT_STICK_DIGITAL_LEFT() const { return check(GxGamepadLogicalID::RIGHT_STICK_DIGITAL_LEFT); }
  // The triggers read as buttons.
  bool get_LEFT_TRIGGER_BUTTON() const { return get_LEFT_TRIGGER(); }
  bool get_RIGHT_TRIGGER_BUTTON() const { return get_RIGHT_TRIGGER(); }
  // Any of the four directions of the d-pad.
  bool get_DPAD() const { return get_DPAD_UP() || get_DPAD_DOWN() || get_DPAD_LEFT() || get_DPAD_RIGHT(); }
  // Extra buttons no model here has.
  bool get_EXTRA_0() const { return false; }
  bool get_EXTRA_1() const { return false; }
  bool get_EXTRA_2() const { return false; }
  bool get_EXTRA_3() const { return false; }
};

class GxGamepadAnalogValueList {
 public:
  explicit GxGamepadAnalogValueList(GxGamepad& gamepad) : gamepad(gamepad) {}
  double get_LEFT_STICK_X() const { return getXAxis(GxGamepadLogicalID::LEFT_ANALOG_STICK); }
  double get_LEFT_STICK_Y() const { return getYAxis(GxGamepadLogicalID::LEFT_ANALOG_STICK); }
  double get_RIGHT_STICK_X() const { return getXAxis(GxGamepadLogicalID::RIGHT_ANALOG_STICK); }
  double get_RIGHT_STICK_Y() const { return getYAxis(GxGamepadLogicalID::RIGHT_ANALOG_STICK); }
  double get_LEFT_TRIGGER() const { return getAxis(GxGamepadLogicalID::LEFT_TRIGGER); }
  double get_RIGHT_TRIGGER() const { return getAxis(GxGamepadLogicalID::RIGHT_TRIGGER); }
  double get_POINTER_X() const { return getAxis(GxGamepadLogicalID::POINTER_X); }
  double get_POINTER_Y() const { return getAxis(GxGamepadLogicalID::POINTER_Y); }
  double getAxis(int logicalID) const;
  double getXAxis(int stickID) const;
  double getYAxis(int stickID) const;
  GxGamepad& gamepad;
};

class GxGamepadAnalogStateList {
 public:
  GxGamepadAnalogStateList(GxInputStatus status, GxGamepad& gamepad) : gamepad(gamepad), status(status) {}
  bool get_LEFT_STICK() const { return checkXY(GxGamepadLogicalID::LEFT_ANALOG_STICK); }
  bool get_LEFT_STICK_X() const { return checkX(GxGamepadLogicalID::LEFT_ANALOG_STICK); }
  bool get_LEFT_STICK_Y() const { return checkY(GxGamepadLogicalID::LEFT_ANALOG_STICK); }
  bool get_RIGHT_STICK() const { return checkXY(GxGamepadLogicalID::RIGHT_ANALOG_STICK); }
  bool get_RIGHT_STICK_X() const { return checkX(GxGamepadLogicalID::RIGHT_ANALOG_STICK); }
  bool get_RIGHT_STICK_Y() const { return checkY(GxGamepadLogicalID::RIGHT_ANALOG_STICK); }
  bool checkRaw(int rawID, GxInputStatus status) const;
  bool checkX(int stickID) const;
  bool checkY(int stickID) const;
  bool checkXY(int stickID) const;
  GxGamepad& gamepad;
  GxInputStatus status;
};

class GxGamepadAnalogList {
 public:
  explicit GxGamepadAnalogList(GxGamepad& gamepad)
      : value(gamepad),
        justMoved(GxInputStatus::JUST_PRESSED, gamepad),
        justReleased(GxInputStatus::JUST_RELEASED, gamepad) {}
  GxGamepadAnalogValueList value;
  GxGamepadAnalogStateList justMoved;
  GxGamepadAnalogStateList justReleased;
};

class GxGamepadMotionValueList {
 public:
  explicit GxGamepadMotionValueList(GxGamepad& gamepad) : gamepad(gamepad) {}
  bool get_isSupported() const;
  double get_TILT_PITCH() const { return getAxis(GxGamepadLogicalID::TILT_PITCH); }
  double get_TILT_ROLL() const { return getAxis(GxGamepadLogicalID::TILT_ROLL); }
  double getAxis(int logicalID) const;
  GxGamepad& gamepad;
};

class GxGamepadPointerValueList {
 public:
  explicit GxGamepadPointerValueList(GxGamepad& gamepad) : gamepad(gamepad) {}
  bool get_isSupported() const;
  double get_X() const { return getAxis(GxGamepadLogicalID::POINTER_X); }
  double get_Y() const { return getAxis(GxGamepadLogicalID::POINTER_Y); }
  double getAxis(int logicalID) const;
  GxGamepad& gamepad;
};

class GxGamepad : public util::IGxDestroyable {
 public:
  // A missing model is XINPUT, a missing attachment NONE.
  GxGamepad(int id, GxGamepadManager* manager, std::optional<GxGamepadModel> model = std::nullopt,
            std::optional<GxGamepadAttachment> attachment = std::nullopt);
  ~GxGamepad() override;
  GxGamepad(const GxGamepad&) = delete;
  GxGamepad& operator=(const GxGamepad&) = delete;

  int id;
  GxGamepadModel get_model() const { return _model; }
  GxGamepadModel set_model(GxGamepadModel model);
  GxGamepadModel detectedModel;
  std::unique_ptr<GxGamepadMapping> mapping;
  bool connected = true;
  GxGamepadAttachment attachment = GxGamepadAttachment::NONE;
  GxGamepadDeadZoneMode deadZoneMode = GxGamepadDeadZoneMode::INDEPENDENT_AXES;

  GxGamepadButtonList pressed{GxInputStatus::PRESSED, *this};
  GxGamepadButtonList justPressed{GxInputStatus::JUST_PRESSED, *this};
  GxGamepadButtonList justReleased{GxInputStatus::JUST_RELEASED, *this};
  GxGamepadAnalogList analog{*this};
  GxGamepadMotionValueList motion{*this};
  GxGamepadPointerValueList pointer{*this};

  std::array<double, 6> axis{};
  GxGamepadManager* manager;
  // The platform device; not owned. Null until the manager attaches one.
  std::shared_ptr<scene::ui::GameInputDevice> _device;

  // One engine step: reads every control of the device, then steps every button.
  void update();
  // Every button RELEASED and the axis entries 0: a button whose control is
  // still down is pressed again by the next update, a stick direction only once
  // the stick crosses its threshold again.
  void reset();
  // The reset at a loss of the focus: the buttons down are marked as held from
  // before it first.
  void resetForFocusLoss();
  void destroy() override;

  // The button of a raw id, made on first use; null for a negative id.
  GxGamepadButton* getButton(int rawID);
  // The exact state of a raw button; false for ids never seen.
  bool checkStatusRaw(int rawID, GxInputStatus status) const;
  bool anyButton(GxInputStatus status = GxInputStatus::PRESSED) const;
  bool anyInput() const;

  double get_deadZone() const;
  double getAxis(int logicalID) const;
  double getAxisValue(int rawAxisID) const;
  double getAnalogXAxisValue(const GxGamepadAnalogStick* stick) const;
  double getAnalogYAxisValue(const GxGamepadAnalogStick* stick) const;
  double getYAxisRaw(const GxGamepadAnalogStick* stick) const { return getAnalogYAxisValue(stick); }
  double getAnalogAxisValueCircular(const GxGamepadAnalogStick* stick, int rawAxisID) const;
  double getAnalogAxisValueIndependent(int rawAxisID) const;
  bool isAxisForAnalogStick(int rawAxisID) const;
  void handleAxisMove(int rawAxisID, double newValue, double oldValue);
  void handleAxisMoveSub(const GxGamepadAnalogStick& stick, int rawAxisID, double value, double oldValue,
                         double sign = 1.0);
  std::unique_ptr<GxGamepadMapping> createMappingForModel(GxGamepadModel model) const;

  const std::vector<std::unique_ptr<GxGamepadButton>>& buttons() const { return _buttons; }

 private:
  double _deadZone = 0.15;
  GxGamepadModel _model = GxGamepadModel::XINPUT;
  std::vector<std::unique_ptr<GxGamepadButton>> _buttons;
};

}  // namespace gx::input
