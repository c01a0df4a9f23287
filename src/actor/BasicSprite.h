#pragma once
// The game's base sprite: a GxSprite that caches half of its hit box and frame
// sizes, places itself by its centre, and takes its smoothing from the game's
// setting when it is made.

#include "gx/GxSprite.h"

namespace game {

class BasicSprite : public gx::GxSprite {
 public:
  // The game's smoothing setting, read once by every new sprite. The settings
  // store points it at its own value; unset means no smoothing.
  static inline const bool* antialiasingSetting = nullptr;

  BasicSprite();

  double halfWidth = 0;
  double halfHeight = 0;
  double halfFrameWidth = 0;
  double halfFrameHeight = 0;

  // Refreshes the four half sizes.
  void graphicLoaded() override;
  // Puts the hit box centre at (x, y).
  BasicSprite* setCenterPosition(double x, double y);
  // Sets the hit box size, centred on the frame.
  BasicSprite* setHitbox(double width, double height);
};

}  // namespace game
