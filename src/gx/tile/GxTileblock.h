#pragma once
// A sprite standing for a block of tiles: a transparent picture of its own
// size that does not update itself, cannot be pushed and does not move, with a
// slot for the sprite that supplies its tile picture.

#include "gx/GxSprite.h"

namespace gx::tile {

class GxTileblock : public GxSprite {
 public:
  GxTileblock(int x, int y, int width, int height);

  // The sprite whose picture supplies the tiles; destroyed with the block.
  GxSprite* tileSprite = nullptr;

  void destroy() override;
};

}  // namespace gx::tile
