#include "gx/tile/GxBaseTilemap.h"

#include <stdexcept>

namespace gx::tile {

bool GxBaseTilemap::overlapsWithCallback(GxObject*, const Processor&, bool, math::GxPoint*) {
  throw std::runtime_error("overlapsWithCallback must be implemented");
}

}  // namespace gx::tile
