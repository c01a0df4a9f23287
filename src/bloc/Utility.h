#pragma once
// Process-wide values of the pattern runtime: the shared null objects and the
// angle constants. Created once by initRuntime(), before any pattern is built,
// and dropped by releaseRuntime() at shut-down.

#include <memory>

#include "bloc/Vector.h"
#include "bloc/element/Element.h"

namespace minscript {
class Interp;
}

namespace bloc {

namespace element {
class NullShot;
}

struct Utility {
  static std::shared_ptr<element::NullElement> NULL_ELEMENT;
  static std::shared_ptr<Pattern> NULL_PATTERN;
  static std::shared_ptr<element::NullShot> NULL_SHOT_ELEMENT;
  static constexpr double PI = 3.141592653589793;
  static constexpr double TO_RADIANS = PI / 180;
  static constexpr double TO_DEGREES = 180 / PI;
  static constexpr double TWO_PI = PI * 2;
  static NullFloatRef* NULL_FLOAT_REF;
  static NullDirectionAngleRef* NULL_DIRECTION_ANGLE_REF;
  // A bare interpreter: an expression that evaluates on it is a constant.
  static minscript::Interp* CONST_EXPR_INTERPRETER;
};

// Pattern degrees (0 up, clockwise) to vector radians (from +x towards +y), and back.
inline double patternToRadians(double degrees) { return (degrees - 90) * Utility::TO_RADIANS; }
inline double radiansToPattern(double radians) { return radians * Utility::TO_DEGREES + 90; }

// Creates the runtime's shared objects and fills its pools, in order. Safe to
// call more than once.
void initRuntime();
// Shut-down: drops the shared objects initRuntime made, so that the next
// initRuntime makes them afresh. The pools keep their objects for the next
// start-up. No pattern may run after it until initRuntime runs again.
void releaseRuntime();

}  // namespace bloc
