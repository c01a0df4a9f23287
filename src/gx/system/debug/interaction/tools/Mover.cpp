/*
 * Moves the selected objects by the distance gxPointer has travelled since the previous draw,
 * using the press flags that Interaction keeps.
 */
#include "gx/system/debug/interaction/tools/Mover.h"

#include "gx/system/debug/interaction/Interaction.h"

namespace gx::system::debug::interaction::tools {

Mover::Mover() = default;
Mover::~Mover() = default;

Tool* Mover::init(Interaction* brain) {
  Tool::init(brain);
  _lastCursorPosition = std::make_unique<math::GxPoint>(brain->gxPointer->get_x(), brain->gxPointer->get_y());
  _name = "Mover";
  _shortcut = "Shift";
  setButton(GraphicMoverTool::createInstance);
  setCursor(std::make_shared<GraphicMoverTool>(0, 0));
  return this;
}

void Mover::draw() {
  if (!isActive() || !_brain->gxPointer || !_brain->selectedItems) {
    _dragging = false;
    return;
  }
  const double px = _brain->gxPointer->get_x(), py = _brain->gxPointer->get_y();
  if (!_brain->pointerPressed) {
    _dragging = false;
  } else if (!_dragging) {
    // Only a press that the interaction window took for the game starts a drag.
    _dragging = _brain->pointerJustPressed;
  } else {
    // The draw that starts a drag moves nothing, so a position left over from before the tool was
    // active causes no jump. From then on, a pointer going from 100 to 104 shifts each object by
    // 4, which keeps their spacing.
    const double dx = px - _lastCursorPosition->get_x(), dy = py - _lastCursorPosition->get_y();
    for (GxObject* member : _brain->selectedItems->members)
      if (member != nullptr) member->setPosition(member->get_x() + dx, member->get_y() + dy);
  }
  _lastCursorPosition->set(px, py);
}

}  // namespace gx::system::debug::interaction::tools
