/*
 * Sets up the transform tool, picks its target on activation and draws the outline and markers for
 * it. init prepares the cursors, the tooltip and four marker points; activate then chooses the
 * target, and draw does nothing until there is one and the tool is active. The flag
 * shouldDrawItemsSelection on the brain is shared with the window: activate clears it and
 * deactivate sets it again.
 */
#include "gx/system/debug/interaction/tools/Transform.h"

#include "gx/GxG.h"
#include "gx/GxSprite.h"
#include "gx/system/debug/Tooltip.h"
#include "gx/system/debug/interaction/Interaction.h"

namespace gx::system::debug::interaction::tools {

Transform::Transform() = default;
Transform::~Transform() = default;

Tool* Transform::init(Interaction* brain) {
  Tool::init(brain);
  _name = "Transform";
  setButton(GraphicTransformTool::createInstance);
  setCursor(std::make_shared<GraphicTransformCursorDefault>(0, 0));
  brain->registerCustomCursor("transformRotate", std::make_shared<GraphicTransformCursorRotate>(0, 0));
  brain->registerCustomCursor("transformScaleX", std::make_shared<GraphicTransformCursorScaleX>(0, 0));
  brain->registerCustomCursor("transformScaleY", std::make_shared<GraphicTransformCursorScaleY>(0, 0));
  brain->registerCustomCursor("transformScaleXY", std::make_shared<GraphicTransformCursorScaleXY>(0, 0));
  _tooltip = Tooltip::add(nullptr, "");
  _tooltip->textField->set_wordWrap(false);
  for (int i = 0; i < 4; ++i) _markers.push_back(std::make_unique<math::GxPoint>(0, 0));
  // Comes after the tooltip is made, so that the tooltip starts hidden.
  stopAction();
  return this;
}

void Transform::stopAction() {
  _actionHappening = false;
  // Marker indices run from 0, so -1 means that none is held.
  _actionMarker = -1;
  if (_tooltip) _tooltip->setVisible(false);
}

// The mask drops the alpha byte, 0xFFFF00FF becoming 0xFF00FF, since opacity is passed separately
// as 1.0.
void Transform::setLineStyle(scene::display::Graphics& gfx) { gfx.lineStyle(0.9, OUTLINE_COLOR & 0xFFFFFF, 1.0); }

void Transform::drawTargetAreaOutline(scene::display::Graphics& gfx) {
  if (_markers.empty()) return;
  setLineStyle(gfx);
  gfx.moveTo(_markers[0]->get_x(), _markers[0]->get_y());
  for (const auto& marker : _markers) gfx.lineTo(marker->get_x(), marker->get_y());
  // The loop ends at the last marker; this line closes the shape.
  gfx.lineTo(_markers[0]->get_x(), _markers[0]->get_y());
}

void Transform::drawMarkers(scene::display::Graphics& gfx) {
  if (_markers.empty()) return;
  setLineStyle(gfx);
  gfx.beginFill(OUTLINE_COLOR & 0xFFFFFF);
  for (size_t i = 0; i < _markers.size(); ++i) {
    const double x = _markers[i]->get_x(), y = _markers[i]->get_y();
    // The first marker is a circle, the others are 3 by 3 squares centred on their point: at x =
    // 10 a square spans 8.5 to 11.5.
    if (i == 0)
      gfx.drawCircle(x, y, 2.7);
    else
      gfx.drawRect(x - 1.5, y - 1.5, 3, 3);
  }
  gfx.endFill();
}

void Transform::draw() {
  scene::display::Graphics* gfx = _brain->getDebugGraphics();
  if (gfx == nullptr || _target == nullptr || !isActive()) return;
  drawTargetAreaOutline(*gfx);
  drawMarkers(*gfx);
  Interaction::copyDebugGraphicsToCamera();
}

void Transform::activate() {
  _target = nullptr;
  if (!_brain->selectedItems || _brain->selectedItems->length == 0) return;
  const size_t count = _brain->selectedItems->members.size();
  for (size_t i = 0; i < count; ++i) {
    GxObject* member = _brain->selectedItems->members[i];
    if (member == nullptr) continue;
    if (member->scrollFactor != nullptr && member->isOnScreen()) {
      _target = dynamic_cast<GxSprite*>(member);
      // Stops at the first on-screen member even when the cast gave null, so a sprite further down
      // the selection is not taken instead.
      break;
    }
  }
  _brain->shouldDrawItemsSelection = false;
}

void Transform::deactivate() { _brain->shouldDrawItemsSelection = true; }

}  // namespace gx::system::debug::interaction::tools
