#pragma once
// The moving tool: while it is active and the button is held after a press
// outside the debugger, the selected objects follow the pointer's moves in the
// world.

#include <memory>

#include "gx/math/GxPoint.h"
#include "gx/system/debug/interaction/tools/Tool.h"

namespace gx::system::debug::interaction::tools {

class Mover : public Tool {
 public:
  Mover();
  ~Mover() override;
  Tool* init(Interaction* brain) override;
  void draw() override;

  std::unique_ptr<math::GxPoint> _lastCursorPosition;

 private:
  bool _dragging = false;
};

}  // namespace gx::system::debug::interaction::tools
