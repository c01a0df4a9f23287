#pragma once
// The gamepad vocabulary: models, attachments, dead-zone and stick modes, the
// logical control ids the game names, the analog-stick descriptor and the
// sticks of every supported model.
//
// Raw ids 0 to 20 are a device's controls (six axes, then fifteen buttons); the
// digital directions that sticks produce take raw ids from 21 up. -1 is no control.

#include <optional>

namespace gx::input {

enum class GxGamepadModel { LOGITECH, OUYA, PS4, PSVITA, XINPUT, MAYFLASH_WII_REMOTE, WII_REMOTE, MFI, UNKNOWN };
enum class GxGamepadAttachment { WII_NUNCHUCK, WII_CLASSIC_CONTROLLER, NONE };
enum class GxGamepadDeadZoneMode { INDEPENDENT_AXES, CIRCULAR };
enum class GxAnalogToDigitalMode { BOTH, ONLY_DIGITAL, ONLY_ANALOG };

// Logical control ids.
struct GxGamepadLogicalID {
  static constexpr int A = 0, B = 1, X = 2, Y = 3, LEFT_SHOULDER = 4, RIGHT_SHOULDER = 5, BACK = 6, START = 7,
                       LEFT_STICK_CLICK = 8, RIGHT_STICK_CLICK = 9, GUIDE = 10, DPAD_UP = 11, DPAD_DOWN = 12,
                       DPAD_LEFT = 13, DPAD_RIGHT = 14, LEFT_TRIGGER = 17, RIGHT_TRIGGER = 18, LEFT_ANALOG_STICK = 19,
                       RIGHT_ANALOG_STICK = 20, TILT_PITCH = 26, TILT_ROLL = 27, POINTER_X = 28, POINTER_Y = 29,
                       LEFT_STICK_DIGITAL_UP = 34, LEFT_STICK_DIGITAL_RIGHT = 35, LEFT_STICK_DIGITAL_DOWN = 36,
                       LEFT_STICK_DIGITAL_LEFT = 37, RIGHT_STICK_DIGITAL_UP = 38, RIGHT_STICK_DIGITAL_RIGHT = 39,
                       RIGHT_STICK_DIGITAL_DOWN = 40, RIGHT_STICK_DIGITAL_LEFT = 41;
};

// Which two raw axes form a stick and which raw ids its four directions press.
class GxGamepadAnalogStick {
 public:
  struct Settings {
    std::optional<int> up, down, left, right;
    std::optional<double> threshold;
    std::optional<GxAnalogToDigitalMode> mode;
  };

  constexpr GxGamepadAnalogStick(int x, int y, const Settings& settings = {})
      : x(x),
        y(y),
        rawUp(settings.up.value_or(-1)),
        rawDown(settings.down.value_or(-1)),
        rawLeft(settings.left.value_or(-1)),
        rawRight(settings.right.value_or(-1)),
        digitalThreshold(settings.threshold.value_or(0.5)),
        mode(settings.mode.value_or(GxAnalogToDigitalMode::BOTH)) {}

  int x;
  int y;
  int rawUp;
  int rawDown;
  int rawLeft;
  int rawRight;
  // A direction counts as pushed beyond this axis value.
  double digitalThreshold;
  GxAnalogToDigitalMode mode;
};

// The sticks of each model, shared by every mapping of that model.
namespace detail {
constexpr GxGamepadAnalogStick stick(int x, int y, int up, int down, int left, int right) {
  return GxGamepadAnalogStick(x, y, {up, down, left, right, std::nullopt, std::nullopt});
}
constexpr GxGamepadAnalogStick remoteDpad() {
  return GxGamepadAnalogStick(0, 1, {22, 23, 24, 25, 0.5, GxAnalogToDigitalMode::ONLY_DIGITAL});
}
}  // namespace detail

struct XInputID {
  static constexpr GxGamepadAnalogStick LEFT_ANALOG_STICK = detail::stick(0, 1, 21, 22, 23, 24);
  static constexpr GxGamepadAnalogStick RIGHT_ANALOG_STICK = detail::stick(2, 3, 25, 26, 27, 28);
};
struct PS4ID {
  static constexpr GxGamepadAnalogStick LEFT_ANALOG_STICK = detail::stick(0, 1, 22, 23, 24, 25);
  static constexpr GxGamepadAnalogStick RIGHT_ANALOG_STICK = detail::stick(2, 3, 26, 27, 28, 29);
};
struct MFiID {
  static constexpr GxGamepadAnalogStick LEFT_ANALOG_STICK = detail::stick(0, 1, 21, 22, 23, 24);
  static constexpr GxGamepadAnalogStick RIGHT_ANALOG_STICK = detail::stick(2, 3, 25, 26, 27, 28);
};
// Both sticks press the same four directions.
struct PSVitaID {
  static constexpr GxGamepadAnalogStick LEFT_ANALOG_STICK = detail::stick(0, 1, 21, 22, 23, 24);
  static constexpr GxGamepadAnalogStick RIGHT_ANALOG_STICK = detail::stick(2, 3, 21, 22, 23, 24);
};
struct OUYAID {
  static constexpr GxGamepadAnalogStick LEFT_ANALOG_STICK = detail::stick(0, 1, 23, 24, 25, 26);
  static constexpr GxGamepadAnalogStick RIGHT_ANALOG_STICK = detail::stick(11, 14, 27, 28, 29, 30);
};
struct LogitechID {
  static constexpr GxGamepadAnalogStick LEFT_ANALOG_STICK = detail::stick(0, 1, 24, 25, 26, 27);
  static constexpr GxGamepadAnalogStick RIGHT_ANALOG_STICK = detail::stick(2, 3, 28, 29, 30, 31);
};
// The remote's cross pad arrives as axes 0 and 1, like the nunchuck's stick.
struct WiiRemoteID {
  static constexpr GxGamepadAnalogStick REMOTE_DPAD = detail::remoteDpad();
  static constexpr GxGamepadAnalogStick LEFT_ANALOG_STICK = detail::stick(0, 1, 28, 29, 30, 31);
  static constexpr GxGamepadAnalogStick RIGHT_ANALOG_STICK = detail::stick(2, 3, 32, 33, 34, 35);
};
struct MayflashWiiRemoteID {
  static constexpr GxGamepadAnalogStick REMOTE_DPAD = detail::remoteDpad();
  static constexpr GxGamepadAnalogStick LEFT_ANALOG_STICK = detail::stick(0, 1, 26, 27, 28, 29);
  static constexpr GxGamepadAnalogStick RIGHT_ANALOG_STICK = detail::stick(2, 3, 26, 27, 28, 29);
};

}  // namespace gx::input
