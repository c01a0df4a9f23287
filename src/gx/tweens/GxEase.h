#pragma once

namespace gx::tweens {

// Easing functions: map the linear progress t of a tween run (0 at its start, 1 at
// its end) to the shaped progress. None clamps its argument.
class GxEase {
 public:
  static double quadIn(double t) { return t * t; }
  static double quadOut(double t) { return -((t - 2) * t); }
  static double cubeIn(double t) { return t * t * t; }
  static double cubeOut(double t) {
    const double u = t - 1;
    return u * u * u + 1;
  }
  static double quartOut(double t) {
    const double u = t - 1;
    return 1 - u * u * u * u;
  }
};

}  // namespace gx::tweens
