/*
 * Keeps vectors in a pool of their own, get taking one out and put giving it back, and holds three
 * scratch vectors outside it.
 */
#include "gx/math/GxVector.h"

#include <cmath>

namespace gx::math {

hostkit::memory::GxPool<GxVector>& GxVector::get_pool() {
  static hostkit::memory::GxPool<GxVector>* pool = new hostkit::memory::GxPool<GxVector>();  // lives for the whole run
  return *pool;
}

GxVector* GxVector::get(double x, double y) {
  GxVector* v = get_pool().get();
  v->set(x, y);
  v->_inPool = false;
  return v;
}

// Each call returns the same object, so a nested use overwrites the values of the outer one.
GxVector* GxVector::_vector1() {
  static GxVector v;
  return &v;
}
GxVector* GxVector::_vector2() {
  static GxVector v;
  return &v;
}
GxVector* GxVector::_vector3() {
  static GxVector v;
  return &v;
}

void GxVector::put() {
  if (_inPool) return;
  _inPool = true;
  get_pool().putUnsafe(this);
}

double GxVector::get_length() const { return std::sqrt(get_lengthSquared()); }

}  // namespace gx::math
