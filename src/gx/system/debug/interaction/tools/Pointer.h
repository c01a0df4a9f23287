#pragma once
// The selection tool. While it is active, a press outside the debugger starts
// a selection rectangle in the world, which follows the pointer while the
// button is held; the release selects the game objects of the current state
// that the rectangle touches (a click selects those under the pointer), and,
// with Shift held, adds them to the selection instead of replacing it.

#include "gx/math/GxRect.h"
#include "gx/system/debug/interaction/tools/Tool.h"

namespace gx::system::debug::interaction::tools {

class Pointer : public Tool {
 public:
  Pointer();
  ~Pointer() override;
  Tool* init(Interaction* brain) override;
  // Follows the pointer, then outlines the selection rectangle while one is
  // being made.
  void draw() override;

  bool _selectionHappening = false;
  // The selection in world coordinates.
  math::GxRect _selectionArea;

 private:
  void followPointer();
  void selectArea();

  bool _wasPressed = false;
  double _startX = 0, _startY = 0;
};

}  // namespace gx::system::debug::interaction::tools
