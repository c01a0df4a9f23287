#pragma once

#include "gx/system/scaleModes/BaseScaleMode.h"

namespace gx::system::scaleModes {

// Keeps the game's aspect ratio: the game touches two opposite sides of the
// window and bars remain on the other two, or, with fillScreen, the game
// covers the window and overflows it on two sides. The derived side of the
// game size is floored.
class RatioScaleMode : public BaseScaleMode {
 public:
  explicit RatioScaleMode(bool fillScreen = false) : fillScreen(fillScreen) {}

  bool fillScreen = false;

  void updateGameSize(int width, int height) override;
};

}  // namespace gx::system::scaleModes
