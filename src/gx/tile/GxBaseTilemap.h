#pragma once
// Base of tile maps: an object that cannot be pushed and does not move, holding
// the map's data. Separation hands an object pair to a tile map instead of
// separating it itself; this base has no tiles and refuses the hand-over.

#include <functional>
#include <vector>

#include "gx/GxObject.h"

namespace gx::tile {

class GxBaseTilemap : public GxObject {
 public:
  using Processor = std::function<bool(GxObject*, GxObject*)>;

  GxBaseTilemap();

  // The map's data; a concrete tile map fills and reads it.
  std::vector<int> _data;

  void destroy() override;

  // Throws "overlapsWithCallback must be implemented": a concrete tile map runs
  // processor on object and every tile it overlaps; flip tells that the
  // tile map was the second argument of the caller.
  virtual bool overlapsWithCallback(GxObject* object, const Processor& processor, bool flip = false,
                                    math::GxPoint* position = nullptr);
};

}  // namespace gx::tile
