#include "gx/input/GxMouse.h"

#include "gx/GxG.h"
#include "gx/system/frontEnds/SignalFrontEnd.h"

namespace gx::input {

GxMouse::GxMouse(scene::display::DisplayObjectContainer* cursorContainer) : _cursorContainer(cursorContainer) {
  if (GxG::signals != nullptr) {
    GxG::signals->gameStarted.add(util::GxListener<>::bind(this, &GxMouse::onGameStart));
    _listening = true;
  }
}

GxMouse::~GxMouse() { destroy(); }

void GxMouse::destroy() {
  if (_listening && GxG::signals != nullptr)
    GxG::signals->gameStarted.remove(util::GxListener<>::bind(this, &GxMouse::onGameStart));
  _listening = false;
  _cursorContainer = nullptr;
}

}  // namespace gx::input
