#pragma once
// The behaviours that keep no state of their own: one object serves every
// actor of a pool. Angles are vector radians (0 right, pi/2 down).

#include <cstdint>

#include "actor/behavior/Behavior.h"
#include "bloc/Command.h"

namespace actor {
class UserInputState;
}

namespace actor::behavior {

// Aims the actor at the first living agent of the opposing army, once; chooses
// again after the target died or the actor was reset.
class SetAnyAsTarget final : public Behavior {
 public:
  void run(ActorSprite& actor) override;
};

// Turns the graphic to the direction of the motion velocity.
class RotateByVelocityDirection final : public Behavior {
 public:
  void run(ActorSprite& actor) override;
};

// Turns the graphic to the direction of the last step's displacement, worked
// out when the orientation is next read (usually when the actor is drawn).
class RotateByMoveDirection final : public Behavior {
 public:
  void run(ActorSprite& actor) override;
};

// Spins the graphic by the distance moved: standardAngularVelocity per
// standardSpeed pixels, plus baseAngularVelocity every step.
class RotateByMove final : public Behavior {
 public:
  RotateByMove(double standardSpeed, double standardAngularVelocity, double baseAngularVelocity)
      : standardSpeed(standardSpeed),
        standardAngularVelocity(standardAngularVelocity),
        baseAngularVelocity(baseAngularVelocity) {}
  void run(ActorSprite& actor) override;

  double standardSpeed;
  double standardAngularVelocity;
  double baseAngularVelocity;
};

// The player's fire: while shooting, the actor itself receives "fire", or
// "fire_focused" while braking, before its pattern runs.
class ManualShot final : public Behavior {
 public:
  explicit ManualShot(UserInputState& userInput) : userInput(userInput) {}
  void run(ActorSprite& actor) override;

  UserInputState& userInput;
  const bloc::Command fireCommand{"fire"};
  const bloc::Command fireFocusedCommand{"fire_focused"};
};

// The player's movement: the held direction at the high speed, or the low
// one while braking; the ship's centre kept inside the world bounds inset by
// half the ship's size.
class ManualMove final : public Behavior {
 public:
  ManualMove(UserInputState& userInput, double highSpeed, double lowSpeed, double size)
      : userInput(userInput), highSpeed(highSpeed), lowSpeed(lowSpeed), actualHalfSize(size * 0.5) {}
  void run(ActorSprite& actor) override;

  UserInputState& userInput;
  double highSpeed;
  double lowSpeed;
  double actualHalfSize;
};

// After delayDuration steps the actor fades by alphaChange per step and
// vanishes when transparent (its alpha is put back to 1 for its next life).
class FadeOut final : public Behavior {
 public:
  explicit FadeOut(int32_t delayDuration = 60, double alphaChange = 0.1)
      : delayDuration(delayDuration), alphaChange(alphaChange) {}
  void run(ActorSprite& actor) override;

  int32_t delayDuration;
  double alphaChange;
};

// Removes the actor, without explosion, once its whole frame lies beyond the
// world bounds widened by the margin on that side.
class DieOutOfWorld final : public Behavior {
 public:
  explicit DieOutOfWorld(double topMargin = 0, double bottomMargin = 0, double leftMargin = 0, double rightMargin = 0)
      : topMargin(topMargin), bottomMargin(bottomMargin), leftMargin(leftMargin), rightMargin(rightMargin) {}
  void run(ActorSprite& actor) override;

  double topMargin;
  double bottomMargin;
  double leftMargin;
  double rightMargin;
};

}  // namespace actor::behavior
