/*
 * Builds hover boxes that follow the pointer events of an owner sprite. The constructor sizes the
 * box once, hides it and, when there is an owner, registers one handler for both pointer-over and
 * pointer-out. That handler places the box by the pointer, raises it among its siblings and clamps
 * it to the stage. Tooltip::add keeps a box both in the container and in a list, so taking it out
 * of the container alone does not free it.
 */
#include "gx/system/debug/Tooltip.h"

#include <cmath>

#include "gx/system/debug/DebuggerUtil.h"
#include "scene/Lib.h"
#include "scene/events/MouseEvent.h"

namespace gx::system::debug {

using scene::display::Bitmap;
using scene::display::BitmapData;
using scene::events::MouseEvent;

TooltipOverlay::TooltipOverlay(scene::display::Sprite* owner, const std::string& text, double width, double height)
    : owner(owner), maxSize{width, height} {
  _shadow = std::make_shared<Bitmap>(std::make_shared<BitmapData>(1, 2, true, 0xFF000000));
  _background = std::make_shared<Bitmap>(std::make_shared<BitmapData>(1, 1, true, 0xFF3A3A3A));
  textField = DebuggerUtil::createTextField(2, 1);
  textField->set_alpha(0.8);
  textField->set_text(text);
  textField->set_wordWrap(true);
  addChild(_shadow);
  addChild(_background);
  addChild(textField);
  updateSize();
  // No shared_ptr owns the box during construction, so shared_from_this would throw here; hiding
  // returns before reaching it.
  setVisible(false);
  if (owner != nullptr) {
    // The owner may outlive the box: its listeners check that the box is still there.
    auto handler = [this, alive = std::weak_ptr<bool>(_alive)](scene::events::Event& e) {
      if (!alive.expired()) handleMouseEvents(e);
    };
    owner->addEventListener(MouseEvent::MOUSE_OVER, handler);
    owner->addEventListener(MouseEvent::MOUSE_OUT, handler);
  }
}

TooltipOverlay::~TooltipOverlay() = default;

void TooltipOverlay::updateSize() {
  // A side of 0, as Tooltip::add passes, is measured from the text: a text 60.7 wide gives 60 + 8
  // = 68.
  const double w = maxSize.x > 0 ? std::abs(maxSize.x) : textField->get_textWidth();
  const double h = maxSize.y > 0 ? std::abs(maxSize.y) : textField->get_textHeight();
  _width = int(std::trunc(w)) + 8;
  _height = int(std::trunc(h)) + 8;
  _background->set_scaleX(_width);
  _background->set_scaleY(_height);
  _shadow->set_scaleX(_width);
  _shadow->set_y(_height);
  textField->set_width(_width);
}

void TooltipOverlay::setVisible(bool visible) {
  set_visible(visible);
  if (!get_visible()) return;
  if (scene::display::DisplayObjectContainer* parent = get_parent()) parent->addChild(shared_from_this());
  ensureOnScreen();
}

void TooltipOverlay::ensureOnScreen() {
  auto root = scene::Lib::get_current();
  scene::display::Stage* stage = root ? root->get_stage() : nullptr;
  if (get_x() < 0) set_x(0);
  if (get_y() < 0) set_y(0);
  if (stage == nullptr) return;
  const double w = get_width(), h = get_height();
  // Shifts the box left by its overhang: x 780 and width 100 on a stage 800 wide give 780 - 80 =
  // 700. This follows the clamp to zero, so a box wider than the stage ends at a negative x.
  if (get_x() + w >= stage->get_stageWidth()) set_x(get_x() - (get_x() + w - stage->get_stageWidth()));
  if (get_y() + h >= stage->get_stageHeight()) set_y(get_y() - (get_y() + h - stage->get_stageHeight()));
}

void TooltipOverlay::handleMouseEvents(scene::events::Event& event) {
  auto* mouse = dynamic_cast<MouseEvent*>(&event);
  if (mouse == nullptr) return;
  // A further pointer-over while the box is visible falls through to the last branch, so the box
  // stays where it first appeared.
  if (event.get_type() == MouseEvent::MOUSE_OVER && !get_visible()) {
    set_x(mouse->stageX + 10);
    set_y(mouse->stageY + 10);
    set_visible(true);
  } else if (event.get_type() == MouseEvent::MOUSE_OUT) {
    set_visible(false);
  } else {
    return;
  }
  if (get_visible()) {
    if (scene::display::DisplayObjectContainer* parent = get_parent()) parent->addChild(shared_from_this());
    ensureOnScreen();
  }
}

std::shared_ptr<TooltipOverlay> Tooltip::add(scene::display::Sprite* target, const std::string& text) {
  if (!_container) _container = std::make_shared<scene::display::Sprite>();
  auto box = std::make_shared<TooltipOverlay>(target, text, 0, 0);
  _container->addChild(box);
  _tooltips.push_back(box);
  return box;
}

}  // namespace gx::system::debug
