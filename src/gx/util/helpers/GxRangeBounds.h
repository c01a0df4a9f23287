#pragma once

#include "gx/util/helpers/GxBounds.h"

namespace gx::util::helpers {

// The limits of a start value and of an end value. Absent limits default to limits
// given or defaulted before them in the same call.
template <class T>
class GxRangeBounds {
 public:
  GxBounds<T> start;
  GxBounds<T> end;
  bool active = true;

  // Unlike `set`, an absent endMax always takes the start's max.
  explicit GxRangeBounds(T startMin, GxOptional<T> startMax = std::nullopt, GxOptional<T> endMin = std::nullopt,
                         GxOptional<T> endMax = std::nullopt)
      : start(startMin, isGiven(startMax) ? *startMax : startMin),
        end(isGiven(endMin) ? *endMin : startMin, isGiven(endMax) ? *endMax : start.max) {}

  // An absent endMax takes the new end.min when endMin was given, else start.max.
  GxRangeBounds& set(T startMin, GxOptional<T> startMax = std::nullopt, GxOptional<T> endMin = std::nullopt,
                     GxOptional<T> endMax = std::nullopt) {
    start.min = startMin;
    start.max = isGiven(startMax) ? *startMax : start.min;
    end.min = isGiven(endMin) ? *endMin : start.min;
    end.max = isGiven(endMax) ? *endMax : (isGiven(endMin) ? end.min : start.max);
    return *this;
  }
};

}  // namespace gx::util::helpers
