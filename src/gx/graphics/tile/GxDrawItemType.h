/*
 * Tells quad batches from triangle batches and names each in text; any value but TILES prints as
 * TRIANGLES.
 */
#pragma once

#include <string>

namespace gx::graphics::tile {

enum class GxDrawItemType { TILES = 0, TRIANGLES = 1 };

// "GxDrawItemType.TILES", "GxDrawItemType.TRIANGLES".
inline std::string toString(GxDrawItemType type) {
  return type == GxDrawItemType::TILES ? "GxDrawItemType.TILES" : "GxDrawItemType.TRIANGLES";
}

}  // namespace gx::graphics::tile
