/*
 * Composes, inverts and applies affine matrices in place, with later operations acting on the
 * output of earlier ones.
 */
#include "scene/geom/Matrix.h"

#include <algorithm>
#include <cmath>

namespace scene::geom {

void Matrix::scale(double sx, double sy) {
  a *= sx;
  c *= sx;
  tx *= sx;
  b *= sy;
  d *= sy;
  ty *= sy;
}

void Matrix::rotate(double radians) {
  double cs = std::cos(radians), sn = std::sin(radians);
  // A positive quarter turn takes (1, 0) to (0, 1).
  Matrix r(cs, sn, -sn, cs, 0, 0);
  concat(r);
}

void Matrix::concat(const Matrix& m) {
  // Results wait in locals since later lines need the old fields, and m may be this matrix.
  double na = a * m.a + b * m.c;
  double nb = a * m.b + b * m.d;
  double nc = c * m.a + d * m.c;
  double nd = c * m.b + d * m.d;
  double ntx = tx * m.a + ty * m.c + m.tx;
  double nty = tx * m.b + ty * m.d + m.ty;
  setTo(na, nb, nc, nd, ntx, nty);
}

void Matrix::invert() {
  double det = a * d - b * c;
  if (det == 0) {
    a = b = c = d = 0;
    tx = -tx;
    ty = -ty;
    return;
  }
  double na = d / det, nb = -b / det, nc = -c / det, nd = a / det;
  // The inverse must undo the translation too: scale 2 with tx 10 gives scale 0.5 with tx -5.
  double ntx = -(na * tx + nc * ty);
  double nty = -(nb * tx + nd * ty);
  setTo(na, nb, nc, nd, ntx, nty);
}

Rectangle Matrix::transformRect(const Rectangle& r) const {
  Point p[4] = {transformPoint({r.x, r.y}), transformPoint({r.x + r.width, r.y}), transformPoint({r.x, r.y + r.height}),
                transformPoint({r.x + r.width, r.y + r.height})};
  // Starting from a real corner, not 0, keeps the origin out of boxes that don't contain it.
  double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
  for (auto& q : p) {
    l = std::min(l, q.x);
    t = std::min(t, q.y);
    rr = std::max(rr, q.x);
    bb = std::max(bb, q.y);
  }
  return {l, t, rr - l, bb - t};
}

}  // namespace scene::geom
