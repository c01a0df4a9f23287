#pragma once

#include "scene/geom/Point.h"

namespace scene::geom {

// An axis-aligned rectangle; width and height may be negative, in which case it is empty.
struct Rectangle {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  Rectangle() = default;
  Rectangle(double px, double py, double w, double h) : x(px), y(py), width(w), height(h) {}

  double get_left() const { return x; }
  double get_top() const { return y; }
  double get_right() const { return x + width; }
  double get_bottom() const { return y + height; }

  Rectangle clone() const { return *this; }
  void setTo(double px, double py, double w, double h) {
    x = px;
    y = py;
    width = w;
    height = h;
  }
  void copyFrom(const Rectangle& o) { *this = o; }
  void offset(double dx, double dy) {
    x += dx;
    y += dy;
  }
  bool isEmpty() const { return width <= 0 || height <= 0; }
  void setEmpty() { x = y = width = height = 0; }

  bool contains(double px, double py) const { return px >= x && py >= y && px < x + width && py < y + height; }
  bool containsPoint(const Point& p) const { return contains(p.x, p.y); }
  bool intersects(const Rectangle& o) const { return !intersection(o).isEmpty(); }

  // The common part of both rectangles; (0, 0, 0, 0) when they do not overlap.
  Rectangle intersection(const Rectangle& o) const;
  // The smallest rectangle holding both; an empty rectangle contributes nothing.
  Rectangle unionWith(const Rectangle& o) const;

  bool equals(const Rectangle& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
  bool operator==(const Rectangle& o) const { return equals(o); }
};

}  // namespace scene::geom
