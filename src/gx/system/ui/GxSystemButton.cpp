/*
 * Joins four mouse events to a small press and toggle state. A click takes a press followed by a
 * release on the button while it is enabled; the release flips the toggle state and then runs the
 * handler. The listener ids are kept so that destroy can detach them.
 */
#include "gx/system/ui/GxSystemButton.h"

#include "scene/events/MouseEvent.h"

namespace gx::system::ui {

using scene::events::MouseEvent;

namespace {
// The order must match the slots of _listeners, because destroy pairs each event name with the id
// at the same index.
const char* const kEvents[4] = {MouseEvent::MOUSE_UP, MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_OUT,
                                MouseEvent::MOUSE_OVER};
}  // namespace

GxSystemButton::GxSystemButton(scene::display::BitmapDataPtr icon, Handler upHandler, bool toggleMode) {
  if (icon) changeIcon(std::move(icon));
  this->upHandler = std::move(upHandler);
  this->toggleMode = toggleMode;
  using scene::events::Event;
  _listeners[0] = addEventListener(kEvents[0], [this](Event& e) { onMouseUp(&e); });
  _listeners[1] = addEventListener(kEvents[1], [this](Event& e) { onMouseDown(&e); });
  _listeners[2] = addEventListener(kEvents[2], [this](Event& e) { onMouseOut(&e); });
  _listeners[3] = addEventListener(kEvents[3], [this](Event& e) { onMouseOver(&e); });
}

GxSystemButton::~GxSystemButton() { destroy(); }

void GxSystemButton::changeIcon(scene::display::BitmapDataPtr icon) {
  // The old bitmap has to leave the display list before _icon is replaced, or it would stay
  // visible under the new one.
  if (_icon) removeChild(_icon.get());
  _icon = std::make_shared<scene::display::Bitmap>(std::move(icon));
  addChild(_icon);
}

bool GxSystemButton::set_toggled(bool value) {
  // The state is recorded in either mode; only the alpha depends on toggleMode.
  if (toggleMode) set_alpha(value ? 0.3 : 1.0);
  _toggled = value;
  return value;
}

void GxSystemButton::onMouseUp(scene::events::Event*) {
  if (!enabled || !_mouseDown) return;
  set_toggled(!_toggled);
  _mouseDown = false;
  // The handler may destroy the button, which drops the handler: call a copy.
  if (Handler handler = upHandler) handler();
}

void GxSystemButton::onMouseDown(scene::events::Event*) { _mouseDown = true; }

void GxSystemButton::onMouseOver(scene::events::Event*) {
  if (enabled) set_alpha(get_alpha() - 0.2);
}

void GxSystemButton::onMouseOut(scene::events::Event*) {
  if (enabled) set_alpha(get_alpha() + 0.2);
}

void GxSystemButton::destroy() {
  // An id of 0 means no listener, so the destructor's call after an explicit destroy removes
  // nothing twice.
  for (int i = 0; i < 4; ++i) {
    if (_listeners[i] != 0) removeEventListener(kEvents[i], _listeners[i]);
    _listeners[i] = 0;
  }
  _icon.reset();
  upHandler = nullptr;
}

}  // namespace gx::system::ui
