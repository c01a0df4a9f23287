/*
 * Turns what the platform reports about the window into events on the display tree, and hands the
 * tree to a renderer. Pointer positions are resolved to a target by pick(), and moves and presses
 * settle the hovered object first, so out and over events precede the event itself. Key events go
 * to the focused object instead. Hover and focus are weak references, checked again before each
 * use.
 */
#include "scene/display/Stage.h"

#include <algorithm>

#include "scene/events/KeyboardEvent.h"
#include "scene/events/MouseEvent.h"
#include "scene/gl/Renderer.h"
#include "scene/ui/KeyTable.h"

namespace scene::display {

Stage::Stage(int width, int height, std::optional<uint32_t> color)
    : _stageWidth(std::max(0, width)), _stageHeight(std::max(0, height)), _color(color) {
  _stage = this;
}

// A child that outlives the stage must not keep a parent pointer to it.
Stage::~Stage() {
  for (auto& c : _children) c->_parent = nullptr;
  _children.clear();
}

double Stage::set_frameRate(double fps) {
  _frameRate = fps;
  if (onFrameRateChange) onFrameRateChange(fps);
  return fps;
}

StageDisplayState Stage::set_displayState(StageDisplayState s) {
  _displayState = s;
  if (onDisplayStateChange) onDisplayStateChange(s);
  return s;
}

// Sizes are clamped before the comparison, so a negative width on a stage of width 0 is no change.
// The new size is stored before listeners run.
void Stage::resize(int width, int height, bool force) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (!force && width == _stageWidth && height == _stageHeight) return;
  _stageWidth = width;
  _stageHeight = height;
  events::Event e(events::Event::RESIZE);
  dispatchEvent(e);
}

void Stage::setActive(bool active) {
  _active = active;
  events::EventDispatcher::broadcast(active ? events::Event::ACTIVATE : events::Event::DEACTIVATE);
}

void Stage::eventsRead() {
  events::Event e(events::Event::EVENTS_READ);
  dispatchEvent(e);
}

void Stage::enterFrame() { events::EventDispatcher::broadcast(events::Event::ENTER_FRAME); }

void Stage::render(gl::Renderer& renderer) {
  renderer.beginFrame(_stageWidth, _stageHeight, _color);
  gl::RenderContext ctx;
  ctx.renderer = &renderer;
  renderChildren(ctx);
  renderer.endFrame();
}

// Falls back to the stage itself, so callers can use the result without a null check.
DisplayObject* Stage::pick(double x, double y) {
  DisplayObject* hit = hitTestObject(x, y);
  return hit ? hit : this;
}

void Stage::sendMouse(const char* type, DisplayObject* target, double x, double y, int delta) {
  events::MouseEvent e(type, true, false, x, y, _buttonDown, delta);
  geom::Point local = target->globalToLocal({x, y});
  e.localX = local.x;
  e.localY = local.y;
  target->dispatchEvent(e);
}

void Stage::updateHover(double x, double y) {
  DisplayObject* now = pick(x, y);
  auto before = _hover.lock();
  if (before.get() == now) return;
  // Holds the new object through the mouseOut listeners, which may drop it from the tree.
  std::shared_ptr<DisplayObject> keepNow = now->weak_from_this().lock();
  // Stored before any event goes out, so a listener that reenters this method compares against the
  // new object.
  _hover = keepNow;
  if (before && before->get_stage() == this) sendMouse(events::MouseEvent::MOUSE_OUT, before.get(), x, y);
  sendMouse(events::MouseEvent::MOUSE_OVER, now, x, y);
}

void Stage::mouseMove(double x, double y) {
  _pointerX = x;
  _pointerY = y;
  updateHover(x, y);
  // Picked again because hover listeners may have changed the tree.
  DisplayObject* target = pick(x, y);
  auto keep = target->weak_from_this().lock();
  sendMouse(events::MouseEvent::MOUSE_MOVE, target, x, y);
}

void Stage::mouseButton(double x, double y, int button, bool down) {
  _pointerX = x;
  _pointerY = y;
  updateHover(x, y);
  // Set after the hover update: out and over events still carry the previous state, while
  // mouseDown carries true and mouseUp false.
  if (button == 0) _buttonDown = down;
  const char* type;
  switch (button) {
    case 1: type = down ? events::MouseEvent::MIDDLE_MOUSE_DOWN : events::MouseEvent::MIDDLE_MOUSE_UP; break;
    case 2: type = down ? events::MouseEvent::RIGHT_MOUSE_DOWN : events::MouseEvent::RIGHT_MOUSE_UP; break;
    default: type = down ? events::MouseEvent::MOUSE_DOWN : events::MouseEvent::MOUSE_UP; break;
  }
  DisplayObject* target = pick(x, y);
  auto keep = target->weak_from_this().lock();
  sendMouse(type, target, x, y);
}

void Stage::mouseWheel(double x, double y, int delta) {
  DisplayObject* target = pick(x, y);
  auto keep = target->weak_from_this().lock();
  sendMouse(events::MouseEvent::MOUSE_WHEEL, target, x, y, delta);
}

void Stage::dispatchKey(bool down, const ui::KeyCodes& key) {
  std::shared_ptr<DisplayObject> target = _focus.lock();
  // A focused object that is gone or no longer on this stage gives way to the stage.
  DisplayObject* to = (target && target->get_stage() == this) ? target.get() : this;
  events::KeyboardEvent e(down ? events::KeyboardEvent::KEY_DOWN : events::KeyboardEvent::KEY_UP, true, true,
                          key.charCode, key.keyCode);
  e.shiftKey = key.shiftKey;
  e.ctrlKey = key.ctrlKey;
  e.altKey = key.altKey;
  to->dispatchEvent(e);
}

void Stage::handleError(std::exception_ptr error) {
  events::Event e(events::Event::UNCAUGHT_ERROR, true, true);
  dispatchEvent(e);
  // Without an exception to raise, an unprevented event simply ends here.
  if (!e.isDefaultPrevented() && error) std::rethrow_exception(error);
}

}  // namespace scene::display
