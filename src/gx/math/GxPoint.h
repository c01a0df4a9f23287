#pragma once
// The engine's pooled 2D point. Points are taken with GxPoint::get and given
// back with put. A point taken with GxPoint::weak is given back by the first
// operation that takes it as an argument, after that operation has read it.

#include "gx/util/GxPropertyTable.h"
#include "gx/util/IGxPooled.h"
#include "hostkit/memory/GxPool.h"

namespace gx::math {

class GxPoint : public util::IGxPooled, public util::IGxPropertyHost {
 public:
  explicit GxPoint(double x = 0, double y = 0);
  GxPoint(const GxPoint&) = delete;
  GxPoint& operator=(const GxPoint&) = delete;
  ~GxPoint() override = default;

  // A point from the pool, set to (x, y).
  static GxPoint* get(double x = 0, double y = 0);
  // As get, and marked weak.
  static GxPoint* weak(double x = 0, double y = 0);
  static hostkit::memory::GxPool<GxPoint>& get_pool();

  // Back to the pool; nothing when already there.
  void put() override;
  // Defined here so that a call on a point of known type is inlined.
  virtual GxPoint* set(double x = 0, double y = 0) {
    set_x(x);
    set_y(y);
    return this;
  }
  void destroy() override;
  double get_x() const { return _x; }
  double get_y() const { return _y; }
  virtual double set_x(double value) { return _x = value; }
  virtual double set_y(double value) { return _y = value; }

  // Takes point's coordinates (through the setters).
  GxPoint* copyFrom(GxPoint* point);
  GxPoint* addPoint(GxPoint* point);
  GxPoint* subtractPoint(GxPoint* point);
  double distanceTo(GxPoint* point);
  // Direction towards point in degrees: 0 up, 90 right, in (-180, 180]; a fast
  // approximation of the arc tangent.
  double angleBetween(GxPoint* point);
  // Turns this point about pivot by angle degrees (clockwise on the screen) with
  // fast approximations of sine and cosine.
  GxPoint* rotate(GxPoint* pivot, double angle);

  // Members by name: x and y, written through their setters.
  static const util::GxPropertyTable& classProperties();
  const util::GxPropertyTable& propertyTable() const override { return classProperties(); }

  bool _weak = false;
  bool _inPool = false;

  // Gives point back when it is weak; every operation taking a point calls it
  // after reading the argument.
  static void putWeak(GxPoint* point) {
    if (point != nullptr && point->_weak) point->put();
  }

 private:
  double _x = 0;
  double _y = 0;
};

}  // namespace gx::math
