// Turns raw SDL events into the stage's keyboard, mouse and focus events.
//
// The stage receives every SDL event from the platform's event loop and hands it
// to `translateInputEvent`; a result says which stage event to dispatch (its kind,
// and the button for presses) with the values it carries. Events of other kinds
// give nothing.
// Key auto-repeats are key-downs like any other.
#pragma once

#include <SDL2/SDL_events.h>

#include <optional>

#include "scene/ui/KeyTable.h"

namespace scene::ui {

enum class InputEventKind {
  KeyDown,
  KeyUp,
  MouseDown,
  MouseUp,
  MouseMove,
  MouseWheel,
  Activate,    // the window gained the input focus
  Deactivate,  // the window lost the input focus
};

enum class MouseButton { None, Left, Middle, Right };

struct InputEvent {
  InputEventKind kind = InputEventKind::KeyDown;
  // Keys.
  KeyCodes key;
  // Mouse: pointer position in window pixels (all mouse kinds), the button
  // (down and up) and the wheel's delta in notches, positive away from the user.
  MouseButton button = MouseButton::None;
  int x = 0;
  int y = 0;
  int delta = 0;
};

std::optional<InputEvent> translateInputEvent(const SDL_Event& event);

}  // namespace scene::ui
