#pragma once

#include "gx/math/GxPoint.h"
#include "hostkit/memory/GxPool.h"

namespace gx::math {

// The engine's 2D vector: a point with a pool of its own. Take one with
// GxVector::get and give it back with put.
class GxVector : public GxPoint {
 public:
  static constexpr double EPSILON = 0.0000001;
  static constexpr double EPSILON_SQUARED = EPSILON * EPSILON;

  explicit GxVector(double x = 0, double y = 0) : GxPoint(x, y) {}

  // A vector from the vector pool (a new one when it is empty), set to (x, y).
  static GxVector* get(double x = 0, double y = 0);
  static hostkit::memory::GxPool<GxVector>& get_pool();
  // Scratch vectors shared by the engine's own computations (not pooled).
  static GxVector* _vector1();
  static GxVector* _vector2();
  static GxVector* _vector3();

  // Back to the vector pool; nothing when already there.
  void put() override;

  double get_length() const;
  double get_lengthSquared() const { return get_x() * get_x() + get_y() * get_y(); }
};

}  // namespace gx::math
