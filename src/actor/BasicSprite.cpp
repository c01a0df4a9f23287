/*
 * The cached half sizes are refreshed here when a graphic loads or setHitbox runs;
 * setCenterPosition relies on them, so a width set directly would leave the centre off.
 */
#include "actor/BasicSprite.h"

namespace game {

BasicSprite::BasicSprite() : gx::GxSprite(0, 0) {
  if (antialiasingSetting != nullptr && *antialiasingSetting) set_antialiasing(true);
}

void BasicSprite::graphicLoaded() {
  halfWidth = get_width() * 0.5;
  halfHeight = get_height() * 0.5;
  halfFrameWidth = frameWidth * 0.5;
  halfFrameHeight = frameHeight * 0.5;
}

BasicSprite* BasicSprite::setCenterPosition(double x, double y) {
  set_x(x - halfWidth);
  set_y(y - halfHeight);
  return this;
}

// The half frame sizes keep their values.
BasicSprite* BasicSprite::setHitbox(double width, double height) {
  set_width(width);
  set_height(height);
  centerOffsets(false);
  halfWidth = width * 0.5;
  halfHeight = height * 0.5;
  return this;
}

}  // namespace game
