#pragma once
// The background of a substate in tile mode: a sprite of one white pixel,
// tinted by the substate's colour and stretched over the whole view of each of
// its cameras, whatever its own position, scale or scroll factor.

#include "gx/GxSprite.h"

namespace gx::system {

class GxBGSprite : public GxSprite {
 public:
  // A unique 1 x 1 opaque white graphic under a fresh "bg_graphic_" key.
  GxBGSprite();

  void draw() override;
};

}  // namespace gx::system
