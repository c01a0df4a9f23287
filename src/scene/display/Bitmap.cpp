/*
 * Sizes a bitmap's content from its pixel data, empty without any, and hands drawing to the
 * context's renderer.
 */
#include "scene/display/Sprite.h"

namespace scene::display {

geom::Rectangle Bitmap::contentBounds() {
  if (!_bitmapData) return {};
  return {0, 0, double(_bitmapData->get_width()), double(_bitmapData->get_height())};
}

void Bitmap::renderContent(gl::RenderContext& ctx) {
  if (ctx.renderer) ctx.renderer->bitmapQuad(_bitmapData, smoothing, ctx);
}

}  // namespace scene::display
