#pragma once
// Fits the game's fixed logical size into the window. A measurement with the
// window's size in pixels yields the device size, the size the game occupies,
// the factors from game pixels to window pixels and the game's offset in the
// window, and moves the game object's display to that offset. This base
// stretches the game over the whole window.

#include "gx/math/GxPoint.h"
#include "gx/util/GxHorizontalAlign.h"
#include "gx/util/GxVerticalAlign.h"

namespace gx::system::scaleModes {

class BaseScaleMode {
 public:
  BaseScaleMode();
  virtual ~BaseScaleMode();
  BaseScaleMode(const BaseScaleMode&) = delete;
  BaseScaleMode& operator=(const BaseScaleMode&) = delete;

  // Owned; overwritten by every measurement.
  math::GxPoint* deviceSize = nullptr;
  math::GxPoint* gameSize = nullptr;
  math::GxPoint* scale = nullptr;
  math::GxPoint* offset = nullptr;
  util::GxHorizontalAlign horizontalAlign = util::GxHorizontalAlign::CENTER;
  util::GxVerticalAlign verticalAlign = util::GxVerticalAlign::CENTER;

  // Full measurement for a window of width x height pixels. Restores the
  // game's logical size from its initial size first.
  void onMeasure(int width, int height);
  virtual void updateGameSize(int width, int height);
  void updateDeviceSize(int width, int height);
  void updateScaleOffset();
  void updateOffsetX();
  void updateOffsetY();
  // Moves the game object's display to offset (nothing before the game exists).
  void updateGamePosition();
};

}  // namespace gx::system::scaleModes
