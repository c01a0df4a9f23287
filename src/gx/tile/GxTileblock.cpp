/*
 * Prepares the block's own transparent picture and takes the tile sprite down with it.
 */
#include "gx/tile/GxTileblock.h"

namespace gx::tile {

GxTileblock::GxTileblock(int x, int y, int width, int height) : GxSprite(x, y) {
  makeGraphic(width, height, 0, true);
  set_active(false);
  set_immovable(true);
  set_moves(false);
}

void GxTileblock::destroy() {
  if (tileSprite != nullptr) tileSprite->destroy();
  // Cleared so that a repeated destroy does not reach it again.
  tileSprite = nullptr;
  GxSprite::destroy();
}

}  // namespace gx::tile
