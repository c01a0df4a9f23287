/*
 * Sets the fixed physics flags of a tile map and releases its data on destruction.
 */
#include "gx/tile/GxBaseTilemap.h"

#include <stdexcept>

namespace gx::tile {

GxBaseTilemap::GxBaseTilemap() : GxObject(0, 0, 0, 0) {
  gxType = GxBasicKind::KIND_TILEMAP;
  set_immovable(true);
  set_moves(false);
}

void GxBaseTilemap::destroy() {
  _data.clear();
  // clear alone keeps the vector's capacity; this asks for the memory back.
  _data.shrink_to_fit();
  GxObject::destroy();
}

bool GxBaseTilemap::overlapsWithCallback(GxObject*, const Processor&, bool, math::GxPoint*) {
  throw std::runtime_error("overlapsWithCallback must be implemented");
}

}  // namespace gx::tile
