#pragma once
// Number conversions of the pattern runtime.

#include <cmath>
#include <cstdint>
#include <limits>

namespace bloc {

// Truncates toward zero to a 32-bit signed integer. NaN and values outside the
// range give the minimum integer instead of undefined behaviour.
inline int32_t toInt32(double value) {
  if (std::isnan(value) || value >= 2147483648.0 || value < -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

}  // namespace bloc
