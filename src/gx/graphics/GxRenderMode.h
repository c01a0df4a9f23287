#pragma once

namespace gx::graphics {

// How the engine renders, chosen once at start-up: the tile mode draws every frame as a quad of a
// camera's batch through the engine's shader; the blit mode paints frames into bitmaps. Frames keep
// the data of both. The engine's global access point reads and sets it (renderTile / renderBlit).
class GxRenderMode {
 public:
  GxRenderMode() = delete;

  static inline bool tile = true;

  static bool renderTile() { return tile; }
  static bool renderBlit() { return !tile; }
};

}  // namespace gx::graphics
