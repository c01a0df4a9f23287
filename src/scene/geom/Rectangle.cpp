/*
 * Combines two rectangles through their edges, then converts the result back to position and size.
 */
#include "scene/geom/Rectangle.h"

#include <algorithm>

namespace scene::geom {

Rectangle Rectangle::intersection(const Rectangle& o) const {
  double l = std::max(x, o.x);
  double t = std::max(y, o.y);
  double r = std::min(x + width, o.x + o.width);
  double b = std::min(y + height, o.y + o.height);
  // Edges that only touch, as in l = r = 10, count as no overlap.
  if (r <= l || b <= t) return {};
  return {l, t, r - l, b - t};
}

Rectangle Rectangle::unionWith(const Rectangle& o) const {
  // Without these checks an empty rectangle at (0, 0) would stretch the union to the origin.
  if (isEmpty()) return o;
  if (o.isEmpty()) return *this;
  double l = std::min(x, o.x);
  double t = std::min(y, o.y);
  double r = std::max(x + width, o.x + o.width);
  double b = std::max(y + height, o.y + o.height);
  return {l, t, r - l, b - t};
}

}  // namespace scene::geom
