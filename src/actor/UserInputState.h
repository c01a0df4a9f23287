#pragma once
// The player's input of the current frame as the ship's behaviours read it:
// whether a direction is held and which, braking and shooting. The game's
// input mapping (game::UserInput) derives from it and fills it once per step,
// before the armies run.

namespace actor {

class UserInputState {
 public:
  virtual ~UserInputState() = default;

  // A direction is held.
  bool isMoving = false;
  // Degrees: 0 right, 90 down, -90 up, 180 left, ±45 and ±135 diagonals;
  // kept while not moving.
  double movingAngle = 0;
  bool isBraking = false;
  bool isShooting = false;
};

}  // namespace actor
