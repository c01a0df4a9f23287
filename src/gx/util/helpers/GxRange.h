#pragma once

#include "gx/util/helpers/GxRangeTypes.h"

namespace gx::util::helpers {

// A start value and an end value; an absent `end` takes `start`.
template <class T>
class GxRange {
 public:
  T start;
  T end;
  bool active = true;

  explicit GxRange(T start, GxOptional<T> end = std::nullopt) : start(start), end(isGiven(end) ? *end : start) {}
};

}  // namespace gx::util::helpers
