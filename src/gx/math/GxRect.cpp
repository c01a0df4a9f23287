/*
 * Pools rectangles and computes their overlap. A rectangle leaves the pool through get or weak and
 * returns through put, with _inPool recording which side it is on. The weak mark stays on it until
 * put clears it, and intersection relies on that mark to give back a temporary argument on each
 * return path.
 */
#include "gx/math/GxRect.h"

namespace gx::math {

hostkit::memory::GxPool<GxRect>& GxRect::get_pool() {
  // Never destroyed: rectangles may be given back during exit.
  static auto* pool = new hostkit::memory::GxPool<GxRect>();
  return *pool;
}

GxRect* GxRect::get(double x, double y, double width, double height) {
  GxRect* rect = get_pool().get();
  rect->x = x;
  rect->y = y;
  rect->width = width;
  rect->height = height;
  rect->_inPool = false;
  return rect;
}

GxRect* GxRect::weak(double x, double y, double width, double height) {
  GxRect* rect = get(x, y, width, height);
  rect->_weak = true;
  rect->_inPool = false;
  return rect;
}

void GxRect::put() {
  if (_inPool) return;
  // Clearing the mark here lets get leave _weak alone: a reused rectangle starts out not weak.
  _weak = false;
  _inPool = true;
  get_pool().putUnsafe(this);
}

void GxRect::destroy() {}

const util::GxPropertyTable& GxRect::classProperties() {
  static const util::GxPropertyTable table = util::GxProperties<GxRect>()
                                                 .field("x", &GxRect::x)
                                                 .field("y", &GxRect::y)
                                                 .field("width", &GxRect::width)
                                                 .field("height", &GxRect::height);
  return table;
}

GxRect* GxRect::intersection(GxRect* rect, GxRect* result) {
  if (result == nullptr) result = get();
  double x0 = rect->x > x ? rect->x : x;
  double x1 = (x + width) > (rect->x + rect->width) ? rect->x + rect->width : x + width;
  // Touching edges are no overlap: x 0 to 10 against x 10 to 15 gives x0 = x1 = 10. A result taken
  // from the pool above then stays all zero.
  if (x0 >= x1) {
    putWeak(rect);
    return result;
  }
  double y0 = rect->y > y ? rect->y : y;
  double y1 = (y + height) > (rect->y + rect->height) ? rect->y + rect->height : y + height;
  if (y0 >= y1) {
    putWeak(rect);
    return result;
  }
  putWeak(rect);
  result->x = x0;
  result->y = y0;
  result->width = x1 - x0;
  result->height = y1 - y0;
  return result;
}

}  // namespace gx::math
