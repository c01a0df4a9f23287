/*
 * Feeds the debugger's tools with input and drawing time. Stage events update the pointer, the
 * press flags and the key map as they arrive; the tools read that shared state later, when
 * postDraw calls each one's draw. setActiveTool switches between tools and, with the cursor
 * methods, decides whether the system cursor or a tool's own image is shown. The constructor
 * registers listeners that hold a bare pointer to this object, so destroy has to run before the
 * object goes, and the destructor calls it if nobody has.
 */
#include "gx/system/debug/interaction/Interaction.h"

#include <cmath>

#include "gx/GxCamera.h"
#include "gx/GxG.h"
#include "gx/input/GxMouse.h"
#include "gx/system/debug/DebuggerBitmaps.h"
#include "gx/system/debug/GxDebugger.h"
#include "gx/system/debug/interaction/tools/Eraser.h"
#include "gx/system/debug/interaction/tools/Mover.h"
#include "gx/system/debug/interaction/tools/Pointer.h"
#include "gx/system/debug/interaction/tools/Transform.h"
#include "gx/system/frontEnds/DebuggerFrontEnd.h"
#include "gx/system/frontEnds/SignalFrontEnd.h"
#include "gx/system/scaleModes/BaseScaleMode.h"
#include "gx/system/ui/GxSystemButton.h"
#include "gx/util/GxSpriteUtil.h"
#include "scene/Lib.h"
#include "scene/events/KeyboardEvent.h"
#include "scene/events/MouseEvent.h"

namespace gx::system::debug::interaction {

using scene::events::Event;
using scene::events::KeyboardEvent;
using scene::events::MouseEvent;
using tools::Tool;

namespace {

// One when no scale mode or scale is set, so dividing by it leaves stage coordinates unchanged.
double scaleX() { return GxG::scaleMode && GxG::scaleMode->scale ? GxG::scaleMode->scale->get_x() : 1.0; }
double scaleY() { return GxG::scaleMode && GxG::scaleMode->scale ? GxG::scaleMode->scale->get_y() : 1.0; }

void setSystemCursor(bool value) {
  if (GxG::mouse != nullptr) GxG::mouse->set_useSystemCursor(value);
}

}  // namespace

Interaction::Interaction(std::shared_ptr<scene::display::Sprite> container)
    : Window("Tools", std::make_shared<GraphicInteractive>(0, 0), 40, 25, false, std::nullopt, false) {
  selectedItems = std::make_unique<group::GxTypedGroup<GxObject>>();
  gxPointer = std::make_unique<math::GxPoint>(0, 0);
  _keysDown = std::make_unique<std::map<int, bool>>();
  _keysUp = std::make_unique<std::map<int, int>>();
  reposition(2, 100);

  _container = std::move(container);
  _customCursor = std::make_shared<scene::display::Sprite>();
  _customCursor->mouseEnabled = false;
  if (_container) _container->addChild(_customCursor);

  // The tools come after gxPointer and _customCursor: Mover's init reads gxPointer without a null
  // check, and registerCustomCursor drops an icon while there is no _customCursor. The order here
  // is also the order in which postDraw draws them.
  addTool(std::make_shared<tools::Pointer>());
  addTool(std::make_shared<tools::Mover>());
  addTool(std::make_shared<tools::Eraser>());
  addTool(std::make_shared<tools::Transform>());

  if (GxG::signals != nullptr) GxG::signals->postDraw.add(util::GxListener<>::bind(this, &Interaction::postDraw));
  if (GxG::debugger != nullptr)
    GxG::debugger->visibilityChanged.add(util::GxListener<>::bind(this, &Interaction::handleDebuggerVisibilityChanged));
  _signalsAdded = true;

  auto root = scene::Lib::get_current();
  if (scene::display::Stage* stage = root ? root->get_stage() : nullptr) {
    _stage = stage->weak_from_this();
    auto listen = [&](const char* type, auto handler) {
      _stageListeners.push_back(
          {type, stage->addEventListener(type, [this, handler](Event& e) { (this->*handler)(e); })});
    };
    listen(MouseEvent::MOUSE_MOVE, &Interaction::updateMouse);
    listen(MouseEvent::MOUSE_DOWN, &Interaction::handleMouseClick);
    listen(MouseEvent::MOUSE_UP, &Interaction::handleMouseClick);
    listen(KeyboardEvent::KEY_DOWN, &Interaction::handleKeyEvent);
    listen(KeyboardEvent::KEY_UP, &Interaction::handleKeyEvent);
  }
  if (_container) {
    _containerOver =
        _container->addEventListener(MouseEvent::MOUSE_OVER, [this](Event& e) { handleMouseInDebugger(e); });
    _containerOut = _container->addEventListener(MouseEvent::MOUSE_OUT, [this](Event& e) { handleMouseInDebugger(e); });
  }
}

Interaction::~Interaction() {
  if (_signalsAdded) destroy();
}

// The mouse settings are saved as the debugger opens and put back as it closes, so the game gets
// its own cursor state again.
void Interaction::handleDebuggerVisibilityChanged() {
  if (GxG::debugger != nullptr && GxG::debugger->visible)
    saveSystemCursorInfo();
  else
    restoreSystemCursor();
}

// The offsets are half the active cursor's size divided by the scale. With a cursor 16 wide at
// scale 2, ox is 4: stageX 100 puts the image at 104, the screen position at 50, and gxPointer 4
// beyond the world x.
void Interaction::updateMouse(Event& event) {
  auto* mouse = dynamic_cast<MouseEvent*>(&event);
  if (mouse == nullptr) return;
  double ox = 0, oy = 0;
  if (activeTool != nullptr && activeTool->cursor) {
    ox = activeTool->cursor->get_width() / scaleX() * 0.5;
    oy = activeTool->cursor->get_height() / scaleY() * 0.5;
  }
  if (_customCursor) {
    _customCursor->set_x(mouse->stageX + ox);
    _customCursor->set_y(mouse->stageY + oy);
  }
  _gxPointer._globalScreenX = int(std::trunc(mouse->stageX / scaleX()));
  _gxPointer._globalScreenY = int(std::trunc(mouse->stageY / scaleY()));
  // Derives x and y from the screen position just stored, so it has to run before gxPointer is set
  // from them.
  _gxPointer.updatePositions();
  if (gxPointer) gxPointer->set(_gxPointer.x + ox, _gxPointer.y + oy);
}

void Interaction::handleMouseClick(Event& event) {
  const bool down = event.get_type() == MouseEvent::MOUSE_DOWN;
  // A press on the debugger leaves the flags untouched, so it starts no drag. A release is taken
  // wherever it happens; otherwise a drag that ends over the debugger would stay pressed.
  if (down && belongsToDebugger(dynamic_cast<scene::display::DisplayObject*>(event.get_target()))) return;
  pointerJustPressed = down;
  pointerJustReleased = event.get_type() == MouseEvent::MOUSE_UP;
  if (pointerJustPressed || pointerJustReleased) pointerPressed = pointerJustPressed;
}

// Climbs from the object itself to the top of the display tree; null, as when the event target is
// no display object, gives false.
bool Interaction::belongsToDebugger(const scene::display::DisplayObject* object) {
  for (; object != nullptr; object = object->get_parent())
    if (dynamic_cast<const GxDebugger*>(object) != nullptr) return true;
  return false;
}

void Interaction::handleMouseInDebugger(Event& event) {
  if (!isActive()) return;
  if (event.get_type() == MouseEvent::MOUSE_OVER)
    _debuggerInteraction = true;
  else if (event.get_type() == MouseEvent::MOUSE_OUT)
    _debuggerInteraction = false;
  event.stopPropagation();
}

void Interaction::handleKeyEvent(Event& event) {
  auto* key = dynamic_cast<KeyboardEvent*>(&event);
  if (key == nullptr || !_keysDown) return;
  if (event.get_type() == KeyboardEvent::KEY_DOWN) {
    (*_keysDown)[key->keyCode] = true;
  } else if (event.get_type() == KeyboardEvent::KEY_UP) {
    (*_keysDown)[key->keyCode] = false;
    (*_keysUp)[key->keyCode] = _turn;
  }
}

int Interaction::countToolsWithUIButton() const {
  int n = 0;
  for (const auto& tool : _tools) n += tool->button != nullptr;
  return n;
}

void Interaction::addTool(std::shared_ptr<Tool> tool) {
  tool->init(this);
  // Stored before counting so that the new button is included; past the check below, the count is
  // at least 1 and lines cannot be 0.
  _tools.push_back(tool);
  if (!tool->button) return;
  const int buttons = countToolsWithUIButton();
  const int lines = int(std::ceil(buttons * 0.5));
  // Integer division picks the column of a two-column grid: 3 buttons give 2 lines and slot 1, so
  // x 10 and y 40; a fourth gives slot 2, x 35 on the same line.
  const int slot = buttons / lines;
  tool->button->set_x(slot * 25 - 15);
  tool->button->set_y(lines * 20);
  addChild(tool->button);
  resize(std::min(buttons, 2) * 25 + 10, lines * 25 + 10);
}

void Interaction::destroy() {
  if (_signalsAdded) {
    if (GxG::signals != nullptr) GxG::signals->postDraw.remove(util::GxListener<>::bind(this, &Interaction::postDraw));
    if (GxG::debugger != nullptr)
      GxG::debugger->visibilityChanged.remove(
          util::GxListener<>::bind(this, &Interaction::handleDebuggerVisibilityChanged));
    _signalsAdded = false;
  }
  if (auto stage = _stage.lock())
    for (const StageListener& l : _stageListeners) stage->removeEventListener(l.type, l.id);
  _stageListeners.clear();
  _stage.reset();
  if (_container) {
    _container->removeEventListener(MouseEvent::MOUSE_OVER, _containerOver);
    _container->removeEventListener(MouseEvent::MOUSE_OUT, _containerOut);
    _container.reset();  // the container holds this window: let go of each other
  }
  if (_customCursor) {
    if (auto* parent = _customCursor->get_parent()) parent->removeChild(_customCursor.get());
    _customCursor.reset();
  }
  for (const auto& tool : _tools)
    if (tool) tool->destroy();
  _tools.clear();
  // Points at a tool without owning it, so it must not outlive the list just cleared.
  activeTool = nullptr;
  if (selectedItems) {
    // The selected objects belong to the game: the selection lets go of them
    // rather than destroying them with it.
    selectedItems->clear();
    selectedItems->destroy();
    selectedItems.reset();
  }
  if (gxPointer) gxPointer->destroy();
  gxPointer.reset();
  _keysDown.reset();
  _keysUp.reset();
  // The window's own parts and pointer listeners go too: none may outlive it.
  Window::destroy();
}

bool Interaction::isActive() const { return GxG::debugger != nullptr && GxG::debugger->visible && get_visible(); }

void Interaction::postDraw() {
  if (!isActive()) return;
  // Each tool has to copy its drawing to the camera before it returns, since the next
  // getDebugGraphics call clears the shared surface. The selection outline comes last and lies
  // over the tools' drawings.
  for (size_t i = 0; i < _tools.size(); ++i) _tools[i]->draw();
  if (shouldDrawItemsSelection) drawItemsSelection();
}

scene::display::Graphics* Interaction::getDebugGraphics() {
  if (!GxG::renderBlit) return nullptr;
  scene::display::Graphics& gfx = util::GxSpriteUtil::flashGfx();
  gfx.clear();
  return &gfx;
}

void Interaction::copyDebugGraphicsToCamera() {
  if (GxG::renderBlit && GxG::camera != nullptr && GxG::camera->buffer)
    util::GxSpriteUtil::flashGfx().drawInto(*GxG::camera->buffer);
}

void Interaction::drawItemsSelection() {
  scene::display::Graphics* gfx = getDebugGraphics();
  if (gfx == nullptr || !selectedItems) return;
  // Scroll is subtracted below to turn world positions into camera ones: x 500 with scroll 450 is
  // drawn at 50.
  const double sx = GxG::camera && GxG::camera->scroll ? GxG::camera->scroll->get_x() : 0;
  const double sy = GxG::camera && GxG::camera->scroll ? GxG::camera->scroll->get_y() : 0;
  const size_t count = selectedItems->members.size();
  for (size_t i = 0; i < count; ++i) {
    GxObject* member = selectedItems->members[i];
    if (member == nullptr || member->scrollFactor == nullptr || !member->isOnScreen()) continue;
    gfx->lineStyle(0.9, 0xFF0000);
    gfx->drawRect(member->get_x() - sx, member->get_y() - sy, member->get_width(), member->get_height());
  }
  copyDebugGraphicsToCamera();
}

// The sprite starts hidden and is found again by name in updateCustomCursors, so the name must
// equal the tool's name or its cursorInUse.
void Interaction::registerCustomCursor(const std::string& name, scene::display::BitmapDataPtr icon) {
  if (!icon || !_customCursor) return;
  auto sprite = std::make_shared<scene::display::Sprite>();
  sprite->set_name(name);
  sprite->set_visible(false);
  sprite->addChild(std::make_shared<scene::display::Bitmap>(std::move(icon)));
  _customCursor->addChild(sprite);
}

void Interaction::updateCustomCursors() {
  if (activeTool == nullptr || _debuggerInteraction || !activeTool->cursor) {
    setSystemCursor(true);
    return;
  }
  // cursorInUse lets a tool show another registered image than the one under its own name; a name
  // that matches no child hides them all.
  const std::string wanted = activeTool->cursorInUse.empty() ? activeTool->getName() : activeTool->cursorInUse;
  if (_customCursor)
    for (int i = 0; i < _customCursor->get_numChildren(); ++i) {
      auto child = _customCursor->getChildAt(i);
      child->set_visible(child->get_name() == wanted);
    }
  if (GxG::mouse != nullptr && GxG::mouse->get_visible()) GxG::mouse->set_visible(false);
}

void Interaction::saveSystemCursorInfo() {
  if (GxG::mouse == nullptr) return;
  _wasMouseVisible = GxG::mouse->get_visible();
  _wasUsingSystemCursor = GxG::mouse->get_useSystemCursor();
}

void Interaction::restoreSystemCursor() {
  if (GxG::mouse != nullptr) {
    GxG::mouse->set_useSystemCursor(_wasUsingSystemCursor);
    GxG::mouse->set_visible(_wasMouseVisible);
  }
  if (_customCursor) _customCursor->set_visible(false);
}

void Interaction::setActiveTool(Tool* tool) {
  if (activeTool != nullptr) {
    activeTool->deactivate();
    if (activeTool->button) activeTool->button->set_toggled(true);
  }
  // Picking the active tool again means switching it off; it has already been deactivated above.
  if (tool == activeTool) tool = nullptr;
  activeTool = tool;
  if (activeTool != nullptr) {
    setSystemCursor(false);
    if (_customCursor) _customCursor->set_visible(true);
    if (activeTool->button) activeTool->button->set_toggled(false);
    // activeTool is set before this call because activate may call setActiveTool again, as Eraser
    // does with null. The inner call then clears activeTool and brings the system cursor back, so
    // the code after it must accept null, as updateCustomCursors does.
    activeTool->activate();
    updateCustomCursors();
  } else {
    setSystemCursor(true);
    if (_customCursor) _customCursor->set_visible(false);
  }
}

void Interaction::setSystemCursorVisibility(bool value) {
  setSystemCursor(value);
  if (_customCursor) _customCursor->set_visible(!value);
}

void Interaction::setToolsCursorVisibility(bool value) {
  setSystemCursor(false);
  if (!_customCursor) return;
  _customCursor->set_visible(value);
  // Hiding each image too means that showing _customCursor again reveals none until
  // updateCustomCursors picks one.
  if (!value)
    for (int i = 0; i < _customCursor->get_numChildren(); ++i) _customCursor->getChildAt(i)->set_visible(false);
}

bool Interaction::keyPressed(int keyCode) const {
  if (!_keysDown) return false;
  // A key that has not been touched has no entry and counts as up; find keeps the lookup from
  // adding one.
  auto it = _keysDown->find(keyCode);
  return it != _keysDown->end() && it->second;
}

}  // namespace gx::system::debug::interaction
