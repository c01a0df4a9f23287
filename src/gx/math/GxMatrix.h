#pragma once

#include "scene/geom/Matrix.h"

namespace gx::math {

// The engine's 2D affine matrix (a, b, c, d, tx, ty): (x, y) maps to
// (a x + c y + tx, b x + d y + ty). Made without arguments it is the identity.
class GxMatrix : public scene::geom::Matrix {
 public:
  explicit GxMatrix(double a = 1, double b = 0, double c = 0, double d = 1, double tx = 0, double ty = 0)
      : scene::geom::Matrix(a, b, c, d, tx, ty) {}
};

}  // namespace gx::math
