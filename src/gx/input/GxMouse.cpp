/*
 * Turns stage mouse events and the game's pointer position into per-step mouse state, and switches
 * between the platform's cursor and a bitmap in the cursor container. Events arrive between steps
 * and only leave marks on the button and the wheel; update then settles them for the step. The
 * wanted cursor state lives in _visible and _useSystemCursor, which the game-start and focus
 * handlers apply again. The container follows the pointer, while the bitmap inside it carries only
 * its offset and scale.
 */
#include "gx/input/GxMouse.h"

#include <cmath>

#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "gx/math/GxPoint.h"
#include "gx/system/frontEnds/SignalFrontEnd.h"
#include "gx/system/scaleModes/BaseScaleMode.h"
#include "scene/Lib.h"
#include "scene/display/BitmapData.h"
#include "scene/display/Sprite.h"
#include "scene/display/Stage.h"
#include "scene/events/MouseEvent.h"
#include "scene/ui/Mouse.h"
#include "scene/utils/Assets.h"

namespace gx::input {

using scene::events::MouseEvent;

GxMouse::GxMouse(scene::display::DisplayObjectContainer* cursorContainer) : cursorContainer(cursorContainer) {
  if (cursorContainer != nullptr) {
    cursorContainer->mouseChildren = false;
    cursorContainer->mouseEnabled = false;
  }
  if (std::shared_ptr<scene::display::Stage> stage = scene::Lib::get_stage()) {
    _stage = stage;
    _downId = stage->addEventListener(MouseEvent::MOUSE_DOWN, [this](scene::events::Event&) {
      if (enabled) _leftButton.onDown();
    });
    _upId = stage->addEventListener(MouseEvent::MOUSE_UP, [this](scene::events::Event&) {
      if (enabled) _leftButton.onUp();
    });
    _wheelId = stage->addEventListener(
        MouseEvent::MOUSE_WHEEL, [this](scene::events::Event& e) { onMouseWheel(static_cast<MouseEvent&>(e).delta); });
  }
  // The flag records that the listener was really added, so destroy removes it only in that case.
  if (GxG::signals != nullptr) {
    GxG::signals->gameStarted.add(util::GxListener<>::bind(this, &GxMouse::onGameStart));
    _listeningToGameStart = true;
  }
  scene::ui::Mouse::hide();
}

GxMouse::~GxMouse() { destroy(); }

// The stage listeners capture this as a raw pointer, so they must be gone before the object is.
// The destructor calls this again after an explicit destroy; by then the stage, the cursor and the
// flag are cleared and those parts are skipped.
void GxMouse::destroy() {
  if (auto stage = _stage.lock()) {
    stage->removeEventListener(MouseEvent::MOUSE_DOWN, _downId);
    stage->removeEventListener(MouseEvent::MOUSE_UP, _upId);
    stage->removeEventListener(MouseEvent::MOUSE_WHEEL, _wheelId);
  }
  _stage.reset();
  if (_cursor != nullptr && _cursor->get_parent() != nullptr) _cursor->get_parent()->removeChild(_cursor.get());
  cursorContainer = nullptr;
  _cursor = nullptr;
  _leftButton.destroy();
  if (_listeningToGameStart && GxG::signals != nullptr)
    GxG::signals->gameStarted.remove(util::GxListener<>::bind(this, &GxMouse::onGameStart));
  _listeningToGameStart = false;
}

void GxMouse::update() {
  // Saved before updatePositions overwrites x and y, as get_justMoved compares the two pairs.
  // These are world positions, so a scrolling camera also counts as movement under a still
  // pointer.
  _prevX = x;
  _prevY = y;
  double gameX = 0, gameY = 0;
  if (GxG::game != nullptr) {
    gameX = GxG::game->get_mouseX();
    gameY = GxG::game->get_mouseY();
    // A minimised window has no scale: the pointer keeps its last position.
    const math::GxPoint* scale = GxG::scaleMode != nullptr ? GxG::scaleMode->scale : nullptr;
    // Testing for zero also keeps the divisions below valid. With a scale of 2, a game position of
    // 300 is stored as 150, while the cursor container is placed at the unconverted 300.
    if (scale != nullptr && scale->get_x() != 0 && scale->get_y() != 0) {
      _globalScreenX = int(gameX / scale->get_x());
      _globalScreenY = int(gameY / scale->get_y());
    }
  }
  updatePositions();
  if (_visible && cursorContainer != nullptr) {
    cursorContainer->set_x(gameX);
    cursorContainer->set_y(gameY);
  }
  // Runs after updatePositions because the button copies screenX and screenY in the step it is
  // pressed.
  _leftButton.update();
  // A wheel event sets the flag, so the next update keeps its delta and clears the flag, and the
  // update after that sets the wheel to 0. Without the flag the delta would be erased before the
  // step could read it.
  if (!_wheelUsed) wheel = 0;
  _wheelUsed = false;
}

void GxMouse::onMouseWheel(int delta) {
  if (!enabled) return;
  _wheelUsed = true;
  wheel = delta;
}

void GxMouse::showCursor() {
  if (_useSystemCursor) {
    scene::ui::Mouse::show();
    return;
  }
  // The default arrow is made on first need, so a cursor loaded earlier is kept.
  if (_cursor == nullptr) load();
  if (cursorContainer != nullptr) cursorContainer->set_visible(true);
  scene::ui::Mouse::hide();
}

void GxMouse::hideCursor() {
  if (cursorContainer != nullptr) cursorContainer->set_visible(false);
  scene::ui::Mouse::hide();
}

void GxMouse::showSystemCursor() {
  if (cursorContainer != nullptr) cursorContainer->set_visible(false);
  scene::ui::Mouse::show();
}

void GxMouse::hideSystemCursor() {
  scene::ui::Mouse::hide();
  // Leaving the system cursor must not reveal a bitmap that was hidden through set_visible.
  if (_visible && cursorContainer != nullptr) cursorContainer->set_visible(true);
}

bool GxMouse::set_visible(bool value) {
  if (value) {
    showCursor();
  } else {
    hideCursor();
  }
  return _visible = value;
}

bool GxMouse::set_useSystemCursor(bool value) {
  if (value) {
    showSystemCursor();
  } else {
    hideSystemCursor();
  }
  return _useSystemCursor = value;
}

// Setting the current value again is deliberate: it runs showCursor or hideCursor, which the
// constructor does not do.
void GxMouse::onGameStart() { set_visible(_visible); }

void GxMouse::onFocusLost() {
  // Must be saved first, since set_visible(false) overwrites _visible. The platform's cursor is
  // shown last because hiding the engine's cursor hides that one too.
  _visibleWhenFocusLost = _visible;
  if (_visible) set_visible(false);
  scene::ui::Mouse::show();
}

void GxMouse::onFocus() {
  _leftButton.reset();
  // The cursor kind is applied before the visibility, so that a cursor hidden before the focus was
  // lost ends up hidden even when the system cursor is in use.
  set_useSystemCursor(_useSystemCursor);
  set_visible(_visibleWhenFocusLost);
}

void GxMouse::setCursor(std::shared_ptr<scene::display::Bitmap> cursor, double scale, double xOffset, double yOffset) {
  // The old bitmap leaves the container while _cursor still points to it; after the assignment it
  // could no longer be found for removal.
  if (_cursor != nullptr && cursorContainer != nullptr) cursorContainer->removeChild(_cursor.get());
  _cursor = std::move(cursor);
  _cursor->set_x(xOffset);
  _cursor->set_y(yOffset);
  _cursor->set_scaleX(scale);
  _cursor->set_scaleY(scale);
  if (cursorContainer != nullptr) cursorContainer->addChild(_cursor);
}

void GxMouse::load(std::shared_ptr<scene::display::BitmapData> graphic, double scale, double xOffset, double yOffset) {
  setCursor(std::make_shared<scene::display::Bitmap>(graphic != nullptr ? std::move(graphic) : graphicCursor()), scale,
            xOffset, yOffset);
}

void GxMouse::load(const std::string& assetPath, double scale, double xOffset, double yOffset) {
  setCursor(std::make_shared<scene::display::Bitmap>(scene::utils::Assets::getBitmapData(assetPath)), scale, xOffset,
            yOffset);
}

std::shared_ptr<scene::display::BitmapData> GxMouse::graphicCursor() {
  constexpr int kWidth = 24, kHeight = 32;
  constexpr uint32_t kOutline = 0xFF1A2030, kFill = 0xFFC8D2E6, kHighlight = 0xFFFFFFFF;
  auto bitmap = std::make_shared<scene::display::BitmapData>(kWidth, kHeight, true, 0x00000000);
  // An arrow: the left edge goes straight down, the right edge at 45 degrees,
  // closed by a cut back to the left edge, with a tail below it.
  auto inside = [](int px, int py) {
    // Integer division sets the right edge: row 11 reaches column 8, as 11 * 16 / 22 is 8.
    if (py < 22) return px <= py * 16 / 22;
    // The tail shifts one column right per row, from columns 2 to 8 in row 22 to columns 10 to 15
    // in row 30, where the last limit cuts off column 16.
    if (py < 31) return px >= py - 20 && px <= py - 14 && px <= 15;
    return false;
  };
  for (int py = 0; py < kHeight; ++py) {
    for (int px = 0; px < kWidth; ++px) {
      if (!inside(px, py)) continue;
      const bool edge = !inside(px - 1, py) || !inside(px + 1, py) || !inside(px, py - 1) || !inside(px, py + 1);
      bitmap->setPixel32(px, py, edge ? kOutline : (px < 3 ? kHighlight : kFill));
    }
  }
  return bitmap;
}

}  // namespace gx::input
