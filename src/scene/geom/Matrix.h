#pragma once

#include "scene/geom/Point.h"
#include "scene/geom/Rectangle.h"

namespace scene::geom {

// A 2D affine matrix: (x, y) maps to (a x + c y + tx, b x + d y + ty).
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Matrix() = default;
  Matrix(double pa, double pb, double pc, double pd, double ptx, double pty)
      : a(pa), b(pb), c(pc), d(pd), tx(ptx), ty(pty) {}

  Matrix clone() const { return *this; }
  void setTo(double pa, double pb, double pc, double pd, double ptx, double pty) {
    a = pa;
    b = pb;
    c = pc;
    d = pd;
    tx = ptx;
    ty = pty;
  }
  void copyFrom(const Matrix& o) { *this = o; }
  void identity() { *this = Matrix(); }

  // Each of these appends an operation: the new matrix first applies the old one, then the operation.
  void translate(double dx, double dy) {
    tx += dx;
    ty += dy;
  }
  void scale(double sx, double sy);
  void rotate(double radians);
  // this = this followed by m.
  void concat(const Matrix& m);
  // Inverts in place; a singular matrix becomes the zero matrix with its translation negated.
  void invert();

  Point transformPoint(const Point& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Point deltaTransformPoint(const Point& p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
  // Bounding box of the transformed rectangle.
  Rectangle transformRect(const Rectangle& r) const;

  bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
  bool equals(const Matrix& o) const {
    return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
  }
  bool operator==(const Matrix& o) const { return equals(o); }
};

}  // namespace scene::geom
