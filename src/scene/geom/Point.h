/*
 * Does plain value arithmetic on coordinate pairs: setTo, copyFrom and offset change the point in
 * place, while the other methods return new values.
 */
#pragma once

#include <cmath>

namespace scene::geom {

// A 2D point or offset in pixels.
struct Point {
  double x = 0;
  double y = 0;

  Point() = default;
  Point(double px, double py) : x(px), y(py) {}

  Point clone() const { return *this; }
  void setTo(double px, double py) {
    x = px;
    y = py;
  }
  void copyFrom(const Point& o) {
    x = o.x;
    y = o.y;
  }
  void offset(double dx, double dy) {
    x += dx;
    y += dy;
  }
  Point add(const Point& o) const { return {x + o.x, y + o.y}; }
  Point subtract(const Point& o) const { return {x - o.x, y - o.y}; }
  double get_length() const { return std::sqrt(x * x + y * y); }
  // Exact comparison without tolerance: rounding differences make points unequal, and a point with
  // a NaN coordinate does not equal even itself.
  bool equals(const Point& o) const { return x == o.x && y == o.y; }
  static double distance(const Point& p, const Point& q) { return p.subtract(q).get_length(); }
  bool operator==(const Point& o) const { return equals(o); }
};

}  // namespace scene::geom
