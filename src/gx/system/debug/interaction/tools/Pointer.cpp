/*
 * Selects game objects by a rectangle dragged in world coordinates. Each draw first runs
 * followPointer, which turns the press flags from Interaction into the start, growth and end of a
 * drag; on release selectArea fills the shared selection from the game state's group tree. While
 * the drag lasts, the rectangle is outlined through the debug surface.
 */
#include "gx/system/debug/interaction/tools/Pointer.h"

#include <algorithm>

#include "gx/GxCamera.h"
#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "gx/GxState.h"
#include "gx/system/debug/interaction/Interaction.h"

namespace gx::system::debug::interaction::tools {

namespace {

constexpr int kShift = 16;

// Every visible, existing object of the group and its subgroups whose
// rectangle touches the area.
void collect(group::GxGroupBase* group, const math::GxRect& area, group::GxTypedGroup<GxObject>& out) {
  for (int i = 0; i < group->length; ++i) {
    GxBasic* member = group->basicAt(i);
    // Skipping a hidden or non-existing group leaves out everything below it as well.
    if (member == nullptr || !member->get_exists() || !member->get_visible()) continue;
    if (group::GxGroupBase* inner = group::GxGroupBase::resolveGroup(member)) {
      collect(inner, area, out);
      continue;
    }
    auto* object = dynamic_cast<GxObject*>(member);
    if (object == nullptr) continue;
    const double x = object->get_x(), y = object->get_y();
    // Edges count as touching, so a click with an area of zero size still selects: at x 50 it
    // meets an object spanning 40 to 60.
    if (x <= area.x + area.width && x + object->get_width() >= area.x && y <= area.y + area.height &&
        y + object->get_height() >= area.y)
      out.add(object);
  }
}

}  // namespace

Pointer::Pointer() = default;
Pointer::~Pointer() = default;

Tool* Pointer::init(Interaction* brain) {
  Tool::init(brain);
  _name = "Pointer";
  setButton(GraphicCursorCross::createInstance);
  setCursor(std::make_shared<GraphicCursorCross>(0, 0));
  return this;
}

void Pointer::followPointer() {
  if (!isActive() || !_brain->gxPointer) {
    _wasPressed = false;
    return;
  }
  const bool pressed = _brain->pointerPressed;
  const double px = _brain->gxPointer->get_x(), py = _brain->gxPointer->get_y();
  // pointerJustPressed stays true until a later mouse button event changes it, so _wasPressed is
  // what limits the start to one draw.
  if (pressed && !_wasPressed && _brain->pointerJustPressed) {
    _selectionHappening = true;
    _startX = px;
    _startY = py;
  }
  if (_selectionHappening) {
    // min and abs keep the size from going negative in any direction: dragging from (80, 60) to
    // (50, 90) gives x 50, y 60, width 30, height 30.
    _selectionArea.x = std::min(_startX, px);
    _selectionArea.y = std::min(_startY, py);
    _selectionArea.width = std::abs(px - _startX);
    _selectionArea.height = std::abs(py - _startY);
    if (!pressed) {
      selectArea();
      _selectionHappening = false;
    }
  }
  _wasPressed = pressed;
}

void Pointer::selectArea() {
  if (!_brain->selectedItems) return;
  if (!_brain->keyPressed(kShift)) _brain->selectedItems->clear();
  if (GxG::game != nullptr && GxG::game->_state != nullptr)
    collect(GxG::game->_state, _selectionArea, *_brain->selectedItems);
}

void Pointer::draw() {
  // Runs before the surface is asked for, so selecting works even when getDebugGraphics returns
  // null.
  followPointer();
  scene::display::Graphics* gfx = _brain->getDebugGraphics();
  if (gfx == nullptr) return;
  if (_selectionHappening && GxG::camera != nullptr) {
    gfx->lineStyle(0.9, 0xBB0000);
    gfx->drawRect(_selectionArea.x - GxG::camera->scroll->get_x(), _selectionArea.y - GxG::camera->scroll->get_y(),
                  _selectionArea.width, _selectionArea.height);
  }
  Interaction::copyDebugGraphicsToCamera();
}

}  // namespace gx::system::debug::interaction::tools
