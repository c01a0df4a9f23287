#pragma once

#include "scene/events/Event.h"

namespace scene::events {

// A key event: keyCode is the kit's key code, charCode the character the key types (0 for keys
// without one).
class KeyboardEvent : public Event {
 public:
  static constexpr const char* KEY_DOWN = "keyDown";
  static constexpr const char* KEY_UP = "keyUp";

  KeyboardEvent(std::string type, bool bubbles = true, bool cancelable = false, int charCode = 0, int keyCode = 0)
      : Event(std::move(type), bubbles, cancelable), charCode(charCode), keyCode(keyCode) {}

  int charCode;
  int keyCode;
  int keyLocation = 0;
  bool ctrlKey = false;
  bool altKey = false;
  bool shiftKey = false;
};

}  // namespace scene::events
