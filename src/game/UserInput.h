#pragma once
// The game's input mapping: each step turns the keyboard and the gamepads into
// whether the ship moves and in which of eight directions (screen angles: 0
// right, 90 down), whether the player brakes and whether the player shoots.
// It also answers the screens' questions about the player's actions (decide,
// cancel, pause, a direction, ...) in this step, and carries the table of
// gamepad buttons a player may bind.

#include <map>
#include <span>
#include <vector>

#include "actor/UserInputState.h"
#include "gx/GxBasic.h"
#include "gx/input/GxInput.h"

namespace game {

class UserInput : public gx::GxBasic, public actor::UserInputState {
 public:
  // What the player asks for, each on its own keys and gamepad controls:
  // Decide (confirm in menus, fire in play) and Cancel on the decide and
  // cancel keys or the fire and cancel buttons of the settings; Special (the
  // brake) and Pause likewise on the focus and pause buttons; the four
  // directions on their keys, the d-pad and the left stick's digital
  // directions.
  enum class Action { Up, Down, Left, Right, Decide, Cancel, Special, Pause };

  UserInput();

  // Every action, in the order of the enumeration.
  static const std::vector<Action>& actions();

  // The action in that state in the last step: any of its keys (PRESSED
  // counts a key in the step it goes down as well as while held), or one of
  // its controls on any gamepad in exactly that state.
  bool is(Action action, gx::input::GxInputStatus status) const;
  // The same for a screen that may have no mapping: without one, only the
  // gamepads count.
  static bool is(const UserInput* input, Action action, gx::input::GxInputStatus status);

  // The keys of the action.
  const std::vector<int>& keys(Action action) const;
  // The logical gamepad controls of the action (the buttons as the settings
  // bind them now: a bound button is read where the settings keep it).
  static std::span<const int> gamepadControls(Action action);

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

 private:
  static bool gamepadIs(Action action, gx::input::GxInputStatus status);
};

}  // namespace game
