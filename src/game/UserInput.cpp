/*
 * Answers whether an action is in a given state by testing its keys on the keyboard and its
 * controls on the gamepads, and derives the ship's movement from such answers. keys and
 * gamepadControls look up what belongs to an action, is joins the two sources, and update asks for
 * held input once per step. The remaining functions serve the binding of buttons: which ids are
 * allowed, and which of them was just pressed.
 */
#include "game/UserInput.h"

#include "game/Settings.h"
#include "gx/GxG.h"
#include "gx/input/GxGamepadManager.h"
#include "gx/input/GxKeyboard.h"

namespace game {

using gx::GxG;
using gx::input::GxInputStatus;
using gx::input::GxKey;

namespace {

bool padIs(int id, GxInputStatus status) { return GxG::gamepads != nullptr && GxG::gamepads->anyHasState(id, status); }

}  // namespace

UserInput::UserInput()
    : upKeys{GxKey::UP, GxKey::W, GxKey::NUMPADEIGHT},
      downKeys{GxKey::DOWN, GxKey::S, GxKey::NUMPADTWO},
      leftKeys{GxKey::LEFT, GxKey::A, GxKey::NUMPADFOUR},
      rightKeys{GxKey::RIGHT, GxKey::D, GxKey::NUMPADSIX},
      decideKeys{GxKey::Z, GxKey::J, GxKey::SPACE, GxKey::ENTER},
      cancelKeys{GxKey::X, GxKey::L, GxKey::NUMPADFIVE},
      specialKeys{GxKey::SHIFT, GxKey::K, GxKey::NUMPADZERO},
      pauseKeys{GxKey::ESCAPE, GxKey::I, GxKey::NUMPADSEVEN} {}

const std::vector<UserInput::Action>& UserInput::actions() {
  // The values of the enumeration from the first on, as long as the switch names them: the compiler
  // asks for a new action there, and the first value past the last action ends the list.
  static const std::vector<Action> all = [] {
    std::vector<Action> list;
    for (int value = 0;; ++value) {
      const auto action = static_cast<Action>(value);
      switch (action) {
        case Action::Up:
        case Action::Down:
        case Action::Left:
        case Action::Right:
        case Action::Decide:
        case Action::Cancel:
        case Action::Special:
        // continue goes on with the loop: values 0 to 7 are collected here, while 8 matches no
        // case and reaches the return below.
        case Action::Pause: list.push_back(action); continue;
      }
      return list;
    }
  }();
  return all;
}

const std::vector<int>& UserInput::keys(Action action) const {
  switch (action) {
    case Action::Up: return upKeys;
    case Action::Down: return downKeys;
    case Action::Left: return leftKeys;
    case Action::Right: return rightKeys;
    case Action::Decide: return decideKeys;
    case Action::Cancel: return cancelKeys;
    case Action::Special: return specialKeys;
    // Pause leaves by the return after the switch, which gives every path a result without a
    // default case that would silence the compiler about a new action.
    case Action::Pause: break;
  }
  return pauseKeys;
}

std::span<const int> UserInput::gamepadControls(Action action) {
  // Lists of their own, never made when asked: the play frame and every menu read them each step.
  static constexpr int up[] = {DPAD_UP, LEFT_STICK_DIGITAL_UP};
  static constexpr int down[] = {DPAD_DOWN, LEFT_STICK_DIGITAL_DOWN};
  static constexpr int left[] = {DPAD_LEFT, LEFT_STICK_DIGITAL_LEFT};
  static constexpr int right[] = {DPAD_RIGHT, LEFT_STICK_DIGITAL_RIGHT};
  switch (action) {
    case Action::Up: return up;
    case Action::Down: return down;
    case Action::Left: return left;
    case Action::Right: return right;
    // A span of length one over the setting itself, not a copy, so it stays valid after the return
    // and follows a changed binding.
    case Action::Decide: return {&Settings::fireButtonID, 1};
    case Action::Cancel: return {&Settings::cancelButtonID, 1};
    case Action::Special: return {&Settings::focusButtonID, 1};
    case Action::Pause: break;
  }
  return {&Settings::pauseButtonID, 1};
}

bool UserInput::gamepadIs(Action action, GxInputStatus status) {
  for (int control : gamepadControls(action))
    if (padIs(control, status)) return true;
  return false;
}

bool UserInput::is(Action action, GxInputStatus status) const {
  return (GxG::keys != nullptr && GxG::keys->checkKeyArrayState(&keys(action), status)) || gamepadIs(action, status);
}

bool UserInput::is(const UserInput* input, Action action, GxInputStatus status) {
  return input != nullptr ? input->is(action, status) : gamepadIs(action, status);
}

const std::map<int, int>& UserInput::gamepadButtonMap() {
  static const std::map<int, int> map = [] {
    std::map<int, int> m;
    // Ids 11 to 14 and 34 to 37, read for movement, are left out, so a player cannot bind a
    // control that also steers the ship.
    for (int id : {0, 1, 2, 3, 4, 5, 6, 7, 10, 15, 16, 17, 18, 26, 27, 28, 29, 30, 31, 32, 33}) m[id] = id;
    return m;
  }();
  return map;
}

bool UserInput::isBindableGamepadButton(int id) { return gamepadButtonMap().count(id) != 0; }

int UserInput::gamepadJustPressedIntID() {
  if (GxG::gamepads == nullptr || GxG::gamepads->lastActive == nullptr) return -1;
  // The map is sorted by id, so of two buttons pressed in the same step the lower one wins: 2 and
  // 5 give 2.
  for (const auto& [id, mapped] : gamepadButtonMap())
    if (padIs(id, GxInputStatus::JUST_PRESSED)) return mapped;
  return -1;
}

void UserInput::update(double) {
  const GxInputStatus held = GxInputStatus::PRESSED;
  const bool up = is(Action::Up, held);
  const bool down = is(Action::Down, held);
  const bool left = is(Action::Left, held);
  const bool right = is(Action::Right, held);
  // Set before the early return below, so that a ship standing still can also brake and shoot.
  isBraking = is(Action::Special, held);
  isShooting = is(Action::Decide, held);

  // Opposite directions cancel; a vertical direction decides first and a
  // horizontal one refines it.
  int vertical = (up && !down) ? -1 : (down && !up) ? 1 : 0;
  int horizontal = (left && !right) ? -1 : (right && !left) ? 1 : 0;
  if (vertical == 0 && horizontal == 0) {
    // movingAngle keeps its last value here, so it counts only while isMoving is true.
    isMoving = false;
    return;
  }
  isMoving = true;
  if (vertical == 0) {
    movingAngle = horizontal < 0 ? 180 : 0;
  } else {
    // Up is -1 because screen angles grow downwards: up alone gives -90, up with left -135, down
    // with right 45. With left and right both held, horizontal is 0 and up stays at -90.
    movingAngle = vertical * (horizontal == 0 ? 90 : horizontal < 0 ? 135 : 45);
  }
}

}  // namespace game
