#include "gx/GxSubState.h"

#include "gx/GxCamera.h"
#include "gx/GxG.h"
#include "gx/graphics/GxRenderMode.h"

namespace gx {

GxSubState::GxSubState(uint32_t bgColor) : GxState(0) {
  if (graphics::GxRenderMode::renderTile()) _bgSprite = std::make_unique<system::GxBGSprite>();
  set_bgColor(bgColor);
}

GxSubState::~GxSubState() {
  // A substate freed without being destroyed still gives its pixel back.
  if (_bgSprite != nullptr) _bgSprite->destroy();
}

void GxSubState::close() {
  if (_parentState != nullptr && _parentState->subState == this) _parentState->closeSubState();
}

void GxSubState::destroy() {
  GxState::destroy();
  closeCallback = nullptr;
  openCallback = nullptr;
  _parentState = nullptr;
  // Destroyed, not just dropped: every overlay would otherwise leave its
  // one-pixel graphic in the cache for good.
  if (_bgSprite != nullptr) _bgSprite->destroy();
  _bgSprite.reset();
}

void GxSubState::draw() {
  if (!graphics::GxRenderMode::renderTile()) {
    GxCameraList* list = get_cameras();
    if (list != nullptr)
      for (GxCamera* camera : *list)
        if (camera != nullptr) camera->fill(_bgColor, true, 1.0);
  } else if (_bgSprite != nullptr && (_bgColor >> 24) != 0) {
    // A background without opacity draws nothing: its pixel need not become a texture.
    _bgSprite->draw();
  }
  GxState::draw();
}

uint32_t GxSubState::set_bgColor(uint32_t color) {
  if (graphics::GxRenderMode::renderTile() && _bgSprite != nullptr) {
    if (auto pixels = _bgSprite->get_pixels()) pixels->setPixel32(0, 0, color);
  }
  _bgColor = color;
  return color;
}

}  // namespace gx
