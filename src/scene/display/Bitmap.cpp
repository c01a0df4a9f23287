#include "scene/display/Sprite.h"

namespace scene::display {

geom::Rectangle Bitmap::contentBounds() {
  if (!_bitmapData) return {};
  return {0, 0, double(_bitmapData->get_width()), double(_bitmapData->get_height())};
}

void Bitmap::renderContent(gl::RenderContext& ctx) {
  if (!ctx.renderer || !_bitmapData || _bitmapData->get_width() == 0 || _bitmapData->get_height() == 0) return;
  double w = _bitmapData->get_width(), h = _bitmapData->get_height();
  geom::Point c[4] = {ctx.matrix.transformPoint({0, 0}), ctx.matrix.transformPoint({w, 0}),
                      ctx.matrix.transformPoint({0, h}), ctx.matrix.transformPoint({w, h})};
  const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  // Two triangles, 4 floats per vertex, on the stack: a frame draws many.
  float xyuv[24];
  float* out = xyuv;
  for (int k : {0, 1, 2, 1, 3, 2}) {
    *out++ = float(c[k].x);
    *out++ = float(c[k].y);
    *out++ = uv[k][0];
    *out++ = uv[k][1];
  }
  ctx.renderer->bitmapTriangles(xyuv, _bitmapData, smoothing, false, ctx);
}

}  // namespace scene::display
