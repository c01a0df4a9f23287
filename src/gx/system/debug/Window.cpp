/*
 * Runs the floating panels as a small pointer state machine. The constructor builds the parts and
 * waits on ENTER_FRAME until init finds a stage and swaps that listener for the pointer listeners.
 * Moves keep the hover flags current, a press turns a hover flag into dragging or resizing, later
 * moves act on it, and a release anywhere on the stage ends both. Size changes go through
 * updateSize, which clamps and lays out, and moves go through bound. After destroy an empty
 * _header marks the window as dead.
 */
#include "gx/system/debug/Window.h"

#include <algorithm>
#include <cmath>

#include "gx/GxG.h"
#include "gx/system/debug/DebuggerBitmaps.h"
#include "gx/system/debug/DebuggerUtil.h"
#include "gx/system/ui/GxSystemButton.h"
#include "gx/util/GxDestroyUtil.h"
#include "gx/util/GxSave.h"
#include "scene/Lib.h"
#include "scene/events/MouseEvent.h"

namespace gx::system::debug {

using scene::display::Bitmap;
using scene::display::BitmapData;
using scene::events::Event;
using scene::events::MouseEvent;

namespace {

// Near the largest double, so without bounds the upper clamp changes nothing.
constexpr double kNoLimit = 1.79e308;

// The cap comes before the cast because converting a double beyond the int range is undefined. The
// sign and the fraction are dropped: -120.9 becomes 120.
int truncatedSize(double v) { return int(std::trunc(std::min(std::abs(v), 2147483647.0))); }

// Clamps into [low, high], the lower limit first: a high limit below the low one wins.
double clampLowFirst(double v, double low, double high) { return std::min(std::max(v, low), high); }

std::shared_ptr<Bitmap> filledBitmap(int width, int height, uint32_t argb) {
  return std::make_shared<Bitmap>(std::make_shared<BitmapData>(width, height, true, argb));
}

// A saved visibility list: an array of booleans (missing entries as null).
bool isVisibilityList(const value::Value& v) {
  const value::Array* list = v.getArray();
  if (list == nullptr) return false;
  for (const value::Value& e : list->items)
    if (!e.isBool() && !e.isNull()) return false;
  return true;
}

}  // namespace

Window::Window(const std::string& title, scene::display::BitmapDataPtr icon, double width, double height,
               bool resizable, std::optional<scene::geom::Rectangle> bounds, bool closable) {
  // Both limits must be set before updateSize runs, as it dereferences them; updateBounds below
  // fills in maxSize.
  minSize = scene::geom::Point{50, 30};
  _width = truncatedSize(width);
  _height = truncatedSize(height);
  updateBounds(bounds);
  _drag = scene::geom::Point{0, 0};
  _resizable = resizable;
  _closable = closable;

  _shadow = filledBitmap(1, 2, 0xFF000000);
  _background = filledBitmap(1, 1, 0xDD5F5F5F);
  _header = filledBitmap(1, 15, 0xBB000000);
  _background->set_y(_header->get_height());

  _title = DebuggerUtil::createTextField(2, -1);
  _title->set_alpha(0.8);
  _title->set_text(title);

  addChild(_shadow);
  addChild(_background);
  addChild(_header);
  addChild(_title);

  if (icon) {
    _icon = std::make_shared<Bitmap>(std::move(icon));
    _icon->set_x(5);
    _icon->set_y(2);
    _icon->set_alpha(0.8);
    // The title starts right of the icon: an icon 10 wide puts it at 5 + 10 + 2 = 17.
    _title->set_x(_icon->get_x() + _icon->get_width() + 2);
    addChild(_icon);
  }

  if (_resizable) {
    _handle = std::make_shared<Bitmap>(std::make_shared<GraphicWindowHandle>(0, 0));
    addChild(_handle);
  }

  if (_closable) {
    _closeButton =
        std::make_shared<ui::GxSystemButton>(std::make_shared<GraphicCloseButton>(0, 0), [this] { close(); });
    _closeButton->set_alpha(0.8);
    addChild(_closeButton);
  } else {
    // The id must be set before loadSaveData, which uses it as the index into the saved list.
    _id = WINDOW_AMOUNT;
    loadSaveData();
    ++WINDOW_AMOUNT;
  }

  // A size of 0 x 0 leaves the parts without a layout until resize or updateSize is called. With
  // 200 x 0 and no bounds the height is raised to the minimum of 30.
  if (_width != 0 || _height != 0) updateSize();
  bound();

  _enterFrameListener = addEventListener(Event::ENTER_FRAME, [this](Event& e) { init(&e); });
}

Window::~Window() {
  // Listeners that still call this window come off with it.
  if (auto stage = _listenedStage.lock()) {
    stage->removeEventListener(MouseEvent::MOUSE_MOVE, _stageMoveListener);
    stage->removeEventListener(MouseEvent::MOUSE_UP, _stageUpListener);
  }
}

void Window::reposition(double x, double y) {
  set_x(x);
  set_y(y);
  bound();
}

void Window::resize(double width, double height) {
  _width = truncatedSize(width);
  _height = truncatedSize(height);
  updateSize();
}

void Window::updateBounds(std::optional<scene::geom::Rectangle> bounds) {
  _bounds = bounds;
  if (_bounds)
    maxSize = scene::geom::Point{_bounds->width, _bounds->height};
  else
    maxSize = scene::geom::Point{kNoLimit, kNoLimit};
}

void Window::bound() {
  if (!_bounds) return;
  // In bounds 800 wide starting at 0, a window 200 wide keeps its x within 0 to 600. For a window
  // 900 wide the upper limit is -100 and wins, so the right edges line up and the left side sticks
  // out.
  set_x(clampLowFirst(get_x(), _bounds->x, _bounds->x + _bounds->width - _width));
  set_y(clampLowFirst(get_y(), _bounds->y, _bounds->y + _bounds->height - _height));
}

void Window::updateSize() {
  if (!_header) return;  // destroyed
  // The maximum wins over the minimum: bounds 40 wide hold the window at 40 although minSize asks
  // for 50.
  _width = int(std::trunc(clampLowFirst(_width, minSize->x, maxSize->x)));
  _height = int(std::trunc(clampLowFirst(_height, minSize->y, maxSize->y)));

  _header->set_scaleX(_width);
  _background->set_scaleX(_width);
  _background->set_scaleY(_height - _header->get_height());
  _shadow->set_scaleX(_width);
  _shadow->set_y(_height);
  _title->set_width(_width - 4);

  if (_resizable && _handle) {
    _handle->set_x(_width - _handle->get_width());
    _handle->set_y(_height - _handle->get_height());
  }
  if (_closeButton) {
    _closeButton->set_x(_width - _closeButton->get_width() - 3);
    _closeButton->set_y(3);
  }
}

void Window::init(Event*) {
  scene::display::Stage* stage = get_stage();
  if (stage == nullptr) return;
  // Comes off as soon as a stage is found; otherwise each frame would add another set of pointer
  // listeners.
  removeEventListener(Event::ENTER_FRAME, _enterFrameListener);
  _enterFrameListener = 0;
  // Held weakly, so the window does not keep the stage alive and can tell when it is gone before
  // removing listeners.
  _listenedStage = stage->weak_from_this();
  // Move and release are heard on the stage, so a drag goes on when the pointer outruns the
  // window; a press counts only on the window itself.
  _stageMoveListener = stage->addEventListener(MouseEvent::MOUSE_MOVE, [this](Event& e) { onMouseMove(e); });
  _stageUpListener = stage->addEventListener(MouseEvent::MOUSE_UP, [this](Event& e) { onMouseUp(e); });
  _mouseDownListener = addEventListener(MouseEvent::MOUSE_DOWN, [this](Event& e) { onMouseDown(e); });
}

void Window::bringToFront() {
  if (scene::display::DisplayObjectContainer* parent = get_parent()) parent->addChild(shared_from_this());
}

void Window::onMouseDown(Event&) {
  if (_overHeader) {
    bringToFront();
    _dragging = true;
    // For a move, _drag is the grabbed point in the window's own coordinates.
    _drag = scene::geom::Point{get_mouseX(), get_mouseY()};
  } else if (_overHandle) {
    bringToFront();
    _resizing = true;
    // For a resize, _drag is the distance from the pointer to the bottom-right corner. Grabbing at
    // x 195 of a window 200 wide stores 5, and moving to 245 then asks for 250, so the edge does
    // not jump.
    _drag = scene::geom::Point{_width - get_mouseX(), _height - get_mouseY()};
  }
}

void Window::onMouseMove(Event&) {
  if (!_header) return;  // destroyed
  // resize takes absolute values, so without this floor pulling the handle far past the top-left
  // corner would make the window grow again.
  const double mx = std::max(0.0, get_mouseX());
  const double my = std::max(0.0, get_mouseY());
  scene::display::DisplayObjectContainer* parent = get_parent();
  if (parent == nullptr || !parent->get_visible()) {
    _overHeader = _overHandle = false;
  } else if (_dragging) {
    _overHeader = true;
    // Read in the parent's coordinates, because the window's own coordinates shift with each move.
    set_x(parent->get_mouseX() - _drag->x);
    set_y(parent->get_mouseY() - _drag->y);
    bound();
  } else if (_resizing) {
    _overHandle = true;
    resize(mx + _drag->x, my + _drag->y);
  } else if (mx <= _width && my <= _height) {
    _overHeader = mx <= _header->get_width() && my <= _header->get_height();
    if (_resizable && _handle)
      _overHandle = mx >= _width - _handle->get_width() && my >= _height - _handle->get_height();
  } else {
    _overHeader = _overHandle = false;
  }
}

void Window::onMouseUp(Event&) { _dragging = _resizing = false; }

void Window::loadSaveData() {
  if (GxG::save == nullptr) return;
  value::Object* data = GxG::save->data.getObject();
  if (data == nullptr) return;
  // Settings that are not a list of booleans are written anew.
  if (!isVisibilityList(data->get("windowSettings"))) initSaveData();
  // initSaveData writes into this same data object, so a valid list is present by now and getArray
  // can be dereferenced.
  const value::Value entry = data->get("windowSettings").getArray()->get(_id);
  // Anything but a stored true hides the window, a null entry included. After a fresh initSaveData
  // the windows with ids 0 to 9 start visible.
  set_visible(entry.isBool() && entry.asBool());
}

void Window::initSaveData() {
  if (GxG::save == nullptr) return;
  value::Object* data = GxG::save->data.getObject();
  if (data == nullptr) return;
  data->set("windowSettings", value::Value::array(std::vector<value::Value>(SAVED_WINDOWS, value::Value(true))));
  GxG::save->flush();
}

void Window::destroy() {
  minSize.reset();
  maxSize.reset();
  _bounds.reset();
  for (auto* part : {&_shadow, &_background, &_header, &_handle}) {
    // A part that has since been moved to another parent is left there; only the reference to it
    // is dropped.
    if (*part && (*part)->get_parent() == this) removeChild(part->get());
    part->reset();
  }
  if (_title && _title->get_parent() == this) removeChild(_title.get());
  _title.reset();
  _drag.reset();
  if (_closeButton) _closeButton->destroy();
  _closeButton.reset();

  // The stage listeners come off the stage they were put on; the enter-frame
  // listener goes too, so that a destroyed window never starts listening.
  if (auto stage = _listenedStage.lock()) {
    stage->removeEventListener(MouseEvent::MOUSE_MOVE, _stageMoveListener);
    stage->removeEventListener(MouseEvent::MOUSE_UP, _stageUpListener);
  }
  _listenedStage.reset();
  removeEventListener(MouseEvent::MOUSE_DOWN, _mouseDownListener);
  removeEventListener(Event::ENTER_FRAME, _enterFrameListener);
  _stageMoveListener = _stageUpListener = _mouseDownListener = _enterFrameListener = 0;
}

void Window::close() { destroy(); }

}  // namespace gx::system::debug
