#pragma once

#include "gx/util/helpers/GxRangeTypes.h"

namespace gx::util::helpers {

// A lower and an upper limit of numbers, colours or points (points are shared,
// not copied). An absent `max` takes `min`.
template <class T>
class GxBounds {
 public:
  T min;
  T max;
  bool active = true;

  explicit GxBounds(T min, GxOptional<T> max = std::nullopt) : min(min), max(isGiven(max) ? *max : min) {}

  GxBounds& set(T newMin, GxOptional<T> newMax = std::nullopt) {
    min = newMin;
    max = isGiven(newMax) ? *newMax : newMin;
    return *this;
  }
};

}  // namespace gx::util::helpers
