#pragma once

namespace gx::math {

class GxVelocity {
 public:
  // One time step of one velocity component: acceleration when there is any,
  // otherwise drag towards (never past) zero; then the limit `max` (0 = none).
  static double computeVelocity(double velocity, double acceleration, double drag, double max, double elapsed) {
    if (acceleration != 0) {
      velocity += acceleration * elapsed;
    } else if (drag != 0) {
      const double d = drag * elapsed;
      if (velocity - d > 0) {
        velocity -= d;
      } else if (velocity + d < 0) {
        velocity += d;
      } else {
        velocity = 0;
      }
    }
    if (velocity != 0 && max != 0) {
      if (velocity > max) {
        velocity = max;
      } else if (velocity < -max) {
        velocity = -max;
      }
    }
    return velocity;
  }

  // Moves one velocity component on by a time step and gives the distance covered: half the
  // change of velocity comes before the move and half after it, so the move is by the average of
  // the old and the new velocity.
  static double step(double& velocity, double acceleration, double drag, double max, double elapsed) {
    const double half = 0.5 * (computeVelocity(velocity, acceleration, drag, max, elapsed) - velocity);
    velocity += half;
    const double delta = velocity * elapsed;
    velocity += half;
    return delta;
  }
};

}  // namespace gx::math
