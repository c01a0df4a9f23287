#pragma once
// A state opened over another one (pause, settings, loading and similar
// screens). It paints its background colour over every camera before its
// members.

#include <cstdint>
#include <functional>
#include <memory>

#include "gx/GxState.h"

#include "gx/system/GxBGSprite.h"

namespace gx {

class GxSubState : public GxState {
 public:
  // bgColor: 0xAARRGGBB; the default is fully transparent.
  explicit GxSubState(uint32_t bgColor = 0);
  ~GxSubState() override;

  // Called every time the substate is installed, and every time it is closed
  // or replaced.
  std::function<void()> openCallback;
  std::function<void()> closeCallback;
  // The background in tile mode; null in blit mode and once destroyed.
  std::unique_ptr<system::GxBGSprite> _bgSprite;
  // The state that holds it; set each time it is installed.
  GxState* _parentState = nullptr;
  bool _created = false;

  // Asks the parent to close this substate when it is the parent's open one.
  void close();
  // Destroys the chain below and the members, then the background sprite (its
  // one-pixel graphic leaves the graphics cache), and drops the callbacks and
  // the parent.
  void destroy() override;
  // The background over every camera, then the members.
  void draw() override;
  uint32_t get_bgColor() const override { return _bgColor; }
  uint32_t set_bgColor(uint32_t color) override;

 private:
  uint32_t _bgColor = 0;
};

}  // namespace gx
