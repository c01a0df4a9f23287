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

bool keysHeld(const std::vector<int>& keys) {
  return GxG::keys != nullptr && GxG::keys->checkKeyArrayState(&keys, GxInputStatus::PRESSED);
}

bool padHeld(int id) { return GxG::gamepads != nullptr && GxG::gamepads->anyHasState(id, GxInputStatus::PRESSED); }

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

const std::map<int, int>& UserInput::gamepadButtonMap() {
  static const std::map<int, int> map = [] {
    std::map<int, int> m;
    for (int id : {0, 1, 2, 3, 4, 5, 6, 7, 10, 15, 16, 17, 18, 26, 27, 28, 29, 30, 31, 32, 33}) m[id] = id;
    return m;
  }();
  return map;
}

bool UserInput::isBindableGamepadButton(int id) { return gamepadButtonMap().count(id) != 0; }

int UserInput::gamepadJustPressedIntID() {
  if (GxG::gamepads == nullptr || GxG::gamepads->lastActive == nullptr) return -1;
  for (const auto& [id, mapped] : gamepadButtonMap())
    if (GxG::gamepads->anyHasState(id, GxInputStatus::JUST_PRESSED)) return mapped;
  return -1;
}

void UserInput::update(double) {
  bool up = keysHeld(upKeys) || padHeld(DPAD_UP) || padHeld(LEFT_STICK_DIGITAL_UP);
  bool down = keysHeld(downKeys) || padHeld(DPAD_DOWN) || padHeld(LEFT_STICK_DIGITAL_DOWN);
  bool left = keysHeld(leftKeys) || padHeld(DPAD_LEFT) || padHeld(LEFT_STICK_DIGITAL_LEFT);
  bool right = keysHeld(rightKeys) || padHeld(DPAD_RIGHT) || padHeld(LEFT_STICK_DIGITAL_RIGHT);
  isBraking = keysHeld(specialKeys) || padHeld(Settings::focusButtonID);
  isShooting = keysHeld(decideKeys) || padHeld(Settings::fireButtonID);

  // Opposite directions cancel; a vertical direction decides first and a
  // horizontal one refines it.
  int vertical = (up && !down) ? -1 : (down && !up) ? 1 : 0;
  int horizontal = (left && !right) ? -1 : (right && !left) ? 1 : 0;
  if (vertical == 0 && horizontal == 0) {
    isMoving = false;
    return;
  }
  isMoving = true;
  if (vertical == 0) {
    movingAngle = horizontal < 0 ? 180 : 0;
  } else {
    movingAngle = vertical * (horizontal == 0 ? 90 : horizontal < 0 ? 135 : 45);
  }
}

}  // namespace game
