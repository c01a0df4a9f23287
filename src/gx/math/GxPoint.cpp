/*
 * Implements pooled points and their arithmetic, with cheap approximations for the trigonometry.
 * Operations read their argument, store results through the virtual setters, and then hand a weak
 * argument back to the pool. An argument taken with weak is therefore spent after one call.
 */
#include "gx/math/GxPoint.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace gx::math {

namespace {

double fastSin(double n) {
  // From here n counts half turns, and whole turns are removed to bring it into -1 to 1. For 2.5,
  // the ceiling 3 with its lowest bit cleared is 2, leaving 0.5, where the polynomial gives 1.
  n *= 0.3183098862;
  if (n > 1) {
    n -= double(static_cast<std::int32_t>(std::ceil(n)) & ~1);
  } else if (n < -1) {
    n += double(static_cast<std::int32_t>(std::ceil(-n)) & ~1);
  }
  if (n > 0) return n * (3.1 + n * (0.5 + n * (-7.2 + n * 3.6)));
  return n * (3.1 - n * (0.5 + n * (7.2 + n * 3.6)));
}

}  // namespace

GxPoint::GxPoint(double x, double y) { GxPoint::set(x, y); }

const util::GxPropertyTable& GxPoint::classProperties() {
  static const util::GxPropertyTable table = util::GxProperties<GxPoint>()
                                                 .number("x", &GxPoint::get_x, &GxPoint::set_x)
                                                 .number("y", &GxPoint::get_y, &GxPoint::set_y);
  return table;
}

hostkit::memory::GxPool<GxPoint>& GxPoint::get_pool() {
  // Never destroyed: points may be given back during exit.
  static auto* pool = new hostkit::memory::GxPool<GxPoint>();
  return *pool;
}

GxPoint* GxPoint::get(double x, double y) {
  GxPoint* point = get_pool().get();
  point->set(x, y);
  point->_inPool = false;
  return point;
}

GxPoint* GxPoint::weak(double x, double y) {
  GxPoint* point = get(x, y);
  point->_weak = true;
  return point;
}

void GxPoint::put() {
  if (_inPool) return;
  // Cleared here because get does not reset it; otherwise a reused point would still be weak.
  _weak = false;
  _inPool = true;
  get_pool().putUnsafe(this);
}

void GxPoint::destroy() {}

GxPoint* GxPoint::copyFrom(GxPoint* point) {
  // Both values are read before set, whose overridden setters may run callbacks.
  double x = point->_x, y = point->_y;
  set(x, y);
  putWeak(point);
  return this;
}

GxPoint* GxPoint::addPoint(GxPoint* point) {
  set_x(_x + point->_x);
  set_y(_y + point->_y);
  putWeak(point);
  return this;
}

GxPoint* GxPoint::subtractPoint(GxPoint* point) {
  set_x(_x - point->_x);
  set_y(_y - point->_y);
  putWeak(point);
  return this;
}

double GxPoint::distanceTo(GxPoint* point) {
  double dx = _x - point->_x;
  double dy = _y - point->_y;
  putWeak(point);
  return std::sqrt(dx * dx + dy * dy);
}

double GxPoint::angleBetween(GxPoint* point) {
  double dx = point->_x - _x;
  double dy = point->_y - _y;
  double angle = 0;
  // Equal points would divide zero by zero below, so they keep the angle 0.
  if (dx != 0 || dy != 0) {
    const double c1 = std::numbers::pi * 0.25;
    const double c2 = c1 * 3;
    double ay = dy < 0 ? -dy : dy;
    // For a point straight to the right, dx 1 and dy 0 give 0, and the shift by 90 yields 90.
    // Straight left gives 180, which becomes -90.
    double a = dx >= 0 ? c1 - c1 * ((dx - ay) / (ay + dx)) : c2 - c1 * ((ay + dx) / (ay - dx));
    if (dy < 0) a = -a;
    angle = a * (180 / std::numbers::pi);
    if (angle > 90)
      angle -= 270;
    else
      angle += 90;
  }
  putWeak(point);
  return angle;
}

GxPoint* GxPoint::rotate(GxPoint* pivot, double angle) {
  double radians = (std::numbers::pi / 180) * angle;
  double sin = fastSin(radians);
  double cos = fastSin(radians + 1.570796327);
  // The differences and the pivot are copied first, since set_x changes _x before the new y is
  // computed. Turning (1, 0) about the origin by 90 degrees gives about (0, 1).
  double dx = _x - pivot->_x;
  double dy = _y - pivot->_y;
  double px = pivot->_x, py = pivot->_y;
  set_x(cos * dx - sin * dy + px);
  set_y(cos * dy + sin * dx + py);
  putWeak(pivot);
  return this;
}

}  // namespace gx::math
