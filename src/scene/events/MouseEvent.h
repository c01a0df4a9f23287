#pragma once

#include "scene/events/Event.h"

namespace scene::events {

// A pointer event. localX/localY are in the coordinates of the current target and are updated as
// the event moves through the display tree; stageX/stageY stay in stage pixels.
class MouseEvent : public Event {
 public:
  static constexpr const char* CLICK = "click";
  static constexpr const char* MOUSE_DOWN = "mouseDown";
  static constexpr const char* MOUSE_MOVE = "mouseMove";
  static constexpr const char* MOUSE_OUT = "mouseOut";
  static constexpr const char* MOUSE_OVER = "mouseOver";
  static constexpr const char* MOUSE_UP = "mouseUp";
  static constexpr const char* MOUSE_WHEEL = "mouseWheel";
  static constexpr const char* RIGHT_MOUSE_DOWN = "rightMouseDown";
  static constexpr const char* RIGHT_MOUSE_UP = "rightMouseUp";
  static constexpr const char* MIDDLE_MOUSE_DOWN = "middleMouseDown";
  static constexpr const char* MIDDLE_MOUSE_UP = "middleMouseUp";

  MouseEvent(std::string type, bool bubbles = true, bool cancelable = false, double stageX = 0, double stageY = 0,
             bool buttonDown = false, int delta = 0)
      : Event(std::move(type), bubbles, cancelable),
        stageX(stageX),
        stageY(stageY),
        localX(stageX),
        localY(stageY),
        buttonDown(buttonDown),
        delta(delta) {}

  double stageX;
  double stageY;
  double localX;
  double localY;
  bool buttonDown;
  int delta;
  bool ctrlKey = false;
  bool altKey = false;
  bool shiftKey = false;
};

}  // namespace scene::events
