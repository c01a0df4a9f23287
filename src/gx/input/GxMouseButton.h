#pragma once
// A mouse button: an input that remembers where and when it last went down and
// makes a swipe (GxG::swipes) in the step it is released.

#include "gx/input/GxInput.h"
#include "gx/input/GxPointer.h"
#include "gx/util/IGxDestroyable.h"
#include "scene/geom/Point.h"

namespace gx::input {

class GxMouseButton : public GxInput, public util::IGxDestroyable {
 public:
  // pointer: where the button's positions are read (the mouse it belongs to); not owned.
  // A click between two steps is reported as a release only: its swipe has no press step.
  explicit GxMouseButton(int ID, const GxPointer* pointer = nullptr) : GxInput(ID), _pointer(pointer) {
    keepsTaps = false;
  }

  // The pointer's screen position and the game's tick count in the step the
  // button was last seen just pressed; -1 before.
  scene::geom::Point justPressedPosition;
  int justPressedTimeInTicks = -1;

  // The stage's button events.
  void onDown() { press(); }
  void onUp() { release(); }
  void update() override;
  void destroy() override { _pointer = nullptr; }

 private:
  const GxPointer* _pointer;
};

}  // namespace gx::input
