#pragma once
// The game's input mapping: each step turns the keyboard and the gamepads into
// whether the ship moves and in which of eight directions (screen angles: 0
// right, 90 down), whether the player brakes and whether the player shoots.
// It also carries the key lists that menus and screens test themselves, and
// the table of gamepad buttons a player may bind.

#include <map>
#include <vector>

#include "actor/UserInputState.h"
#include "gx/GxBasic.h"

namespace game {

class UserInput : public gx::GxBasic, public actor::UserInputState {
 public:
  UserInput();

  // Logical gamepad ids the settings may bind, each mapped to itself.
  static const std::map<int, int>& gamepadButtonMap();
  static bool isBindableGamepadButton(int id);
  // The bindable button just pressed on any gamepad, or -1 (also before any
  // gamepad has been used).
  static int gamepadJustPressedIntID();

  void update(double elapsed) override;

  // isMoving, movingAngle, isBraking and isShooting: the ship's view.
  std::vector<int> upKeys;
  std::vector<int> downKeys;
  std::vector<int> leftKeys;
  std::vector<int> rightKeys;
  std::vector<int> decideKeys;
  std::vector<int> cancelKeys;
  std::vector<int> specialKeys;
  std::vector<int> pauseKeys;

  // Logical gamepad ids read for movement.
  static constexpr int DPAD_UP = 11, DPAD_DOWN = 12, DPAD_LEFT = 13, DPAD_RIGHT = 14;
  static constexpr int LEFT_STICK_DIGITAL_UP = 34, LEFT_STICK_DIGITAL_RIGHT = 35, LEFT_STICK_DIGITAL_DOWN = 36,
                       LEFT_STICK_DIGITAL_LEFT = 37;
};

}  // namespace game
