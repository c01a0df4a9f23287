/*
 * Turns a window size into the game's size, scale and offset. onMeasure runs the steps in a fixed
 * order: the scale is derived from the game size, the offset from the difference between device
 * size and game size, and the game object is moved last. A subclass changes the fit by overriding
 * updateGameSize alone, since the later steps read only its result.
 */
#include "gx/system/scaleModes/BaseScaleMode.h"

#include <cmath>

#include "gx/GxG.h"
#include "gx/GxGame.h"

namespace gx::system::scaleModes {

BaseScaleMode::BaseScaleMode() {
  verticalAlign = util::GxVerticalAlign::CENTER;
  horizontalAlign = util::GxHorizontalAlign::CENTER;
  deviceSize = math::GxPoint::get();
  gameSize = math::GxPoint::get();
  scale = math::GxPoint::get();
  offset = math::GxPoint::get();
}

BaseScaleMode::~BaseScaleMode() {
  // Gives back each point that the constructor took with get.
  for (math::GxPoint* p : {deviceSize, gameSize, scale, offset}) p->put();
}

void BaseScaleMode::onMeasure(int width, int height) {
  GxG::width = GxG::initialWidth;
  GxG::height = GxG::initialHeight;
  updateGameSize(width, height);
  updateDeviceSize(width, height);
  updateScaleOffset();
  updateGamePosition();
}

void BaseScaleMode::updateGameSize(int width, int height) { gameSize->set(width, height); }

void BaseScaleMode::updateDeviceSize(int width, int height) { deviceSize->set(width, height); }

void BaseScaleMode::updateScaleOffset() {
  // A game size 1280 wide, a logical width of 640 and an initial zoom of 1 give a factor of 2.
  scale->set_x(gameSize->get_x() / (GxG::width * GxG::initialZoom));
  scale->set_y(gameSize->get_y() / (GxG::height * GxG::initialZoom));
  updateOffsetX();
  updateOffsetY();
}

void BaseScaleMode::updateOffsetX() {
  switch (horizontalAlign) {
    case util::GxHorizontalAlign::LEFT: offset->set_x(0); break;
    case util::GxHorizontalAlign::CENTER:
      // Rounds up to whole pixels: a device width of 805 and a game width of 800 give 2.5, so 3. A
      // game wider than the window gets a negative offset.
      offset->set_x(std::ceil((deviceSize->get_x() - gameSize->get_x()) * 0.5));
      break;
    case util::GxHorizontalAlign::RIGHT: offset->set_x(deviceSize->get_x() - gameSize->get_x()); break;
  }
}

void BaseScaleMode::updateOffsetY() {
  switch (verticalAlign) {
    case util::GxVerticalAlign::TOP: offset->set_y(0); break;
    case util::GxVerticalAlign::CENTER:
      offset->set_y(std::ceil((deviceSize->get_y() - gameSize->get_y()) * 0.5));
      break;
    case util::GxVerticalAlign::BOTTOM: offset->set_y(deviceSize->get_y() - gameSize->get_y()); break;
  }
}

void BaseScaleMode::updateGamePosition() {
  if (GxG::game == nullptr) return;
  GxG::game->set_x(offset->get_x());
  GxG::game->set_y(offset->get_y());
}

}  // namespace gx::system::scaleModes
