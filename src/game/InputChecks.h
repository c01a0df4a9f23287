#pragma once
// The questions screens ask of the keyboard and every gamepad in one step.

#include <vector>

#include "gx/GxG.h"
#include "gx/input/GxGamepadManager.h"
#include "gx/input/GxKeyboard.h"

namespace game::input {

// Any key of the list went down in the last step.
inline bool keyJustPressed(const std::vector<int>& keys) {
  return gx::GxG::keys != nullptr && gx::GxG::keys->checkKeyArrayState(&keys, gx::input::GxInputStatus::JUST_PRESSED);
}

// Any key of the list is held or went down in the last step.
inline bool keyPressed(const std::vector<int>& keys) {
  return gx::GxG::keys != nullptr && gx::GxG::keys->checkKeyArrayState(&keys, gx::input::GxInputStatus::PRESSED);
}

// The logical control went down on any gamepad in the last step.
inline bool padJustPressed(int id) {
  return gx::GxG::gamepads != nullptr && gx::GxG::gamepads->anyHasState(id, gx::input::GxInputStatus::JUST_PRESSED);
}

// The logical control is held on any gamepad.
inline bool padPressed(int id) {
  return gx::GxG::gamepads != nullptr && gx::GxG::gamepads->anyHasState(id, gx::input::GxInputStatus::PRESSED);
}

}  // namespace game::input
