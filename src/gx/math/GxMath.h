#pragma once

#include <cmath>

namespace gx::math {

class GxMath {
 public:
  // Rounds to `precision` decimals (a precision of 0 or less rounds to a whole
  // number); halves go towards positive infinity.
  static double roundDecimal(double value, int precision) {
    double mult = 1.0;
    for (int i = 0; i < precision; ++i) mult *= 10;
    return std::floor(value * mult + 0.5) / mult;
  }
};

}  // namespace gx::math
