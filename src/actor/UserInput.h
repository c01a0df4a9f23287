#pragma once
// The player's input of the current frame as the ship's behaviours read it:
// whether a direction is held and which, braking and shooting. The game's
// input mapping fills it once per frame, before the armies step.

namespace actor {

class UserInput {
 public:
  virtual ~UserInput() = default;
  // Reads the keys and gamepads into the fields below.
  virtual void update() {}

  // A direction is held.
  bool isMoving = false;
  // Degrees: 0 right, 90 down, -90 up, 180 left, ±45 and ±135 diagonals.
  double movingAngle = 0;
  bool isBraking = false;
  bool isShooting = false;
};

}  // namespace actor
