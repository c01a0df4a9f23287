#pragma once

namespace gx {

// How cameras draw: batched textured quads, or pixel copies into bitmaps.
enum class GxRenderMethod { DRAW_TILES = 0, BLITTING = 1 };

}  // namespace gx
