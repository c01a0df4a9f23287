#pragma once
// Base of tile maps. Separation hands an object pair to a tile map instead of
// separating it itself; this base has no tiles and refuses the hand-over.

#include <functional>

#include "gx/GxObject.h"

namespace gx::tile {

class GxBaseTilemap : public GxObject {
 public:
  using Processor = std::function<bool(GxObject*, GxObject*)>;

  GxBaseTilemap() { gxType = GxBasicKind::KIND_TILEMAP; }

  // Runs processor on object and every tile it overlaps; flip tells that the
  // tile map was the second argument of the caller.
  virtual bool overlapsWithCallback(GxObject* object, const Processor& processor, bool flip = false,
                                    math::GxPoint* position = nullptr);
};

}  // namespace gx::tile
