/*
 * Derives one side of the game size from the window and the other from the game's aspect ratio.
 */
#include "gx/system/scaleModes/RatioScaleMode.h"

#include <cmath>

#include "gx/GxG.h"

namespace gx::system::scaleModes {

void RatioScaleMode::updateGameSize(int width, int height) {
  const double ratio = double(GxG::width) / double(GxG::height);
  const double realRatio = double(width) / double(height);
  // A 640x320 game (ratio 2) in an 800x800 window (ratio 1) takes the full width and becomes
  // 800x400; fillScreen flips the choice and gives 1600x800.
  bool scaleY = !std::isnan(ratio) && !std::isnan(realRatio) && ratio > realRatio;
  if (fillScreen) scaleY = !scaleY;
  if (scaleY) {
    gameSize->set_x(width);
    gameSize->set_y(std::floor(gameSize->get_x() / ratio));
  } else {
    gameSize->set_y(height);
    gameSize->set_x(std::floor(gameSize->get_y() * ratio));
  }
}

}  // namespace gx::system::scaleModes
