#include "gx/GxSubState.h"

#include "gx/GxG.h"

namespace gx {

GxSubState::GxSubState(uint32_t bgColor) : GxState(0) { set_bgColor(bgColor); }

GxSubState::~GxSubState() = default;

void GxSubState::close() {
  if (_parentState != nullptr && _parentState->subState == this) _parentState->closeSubState();
}

void GxSubState::destroy() {
  GxState::destroy();
  closeCallback = nullptr;
  openCallback = nullptr;
  _parentState = nullptr;
}

void GxSubState::draw() { GxState::draw(); }

uint32_t GxSubState::set_bgColor(uint32_t color) {
  _bgColor = color;
  return color;
}

}  // namespace gx
