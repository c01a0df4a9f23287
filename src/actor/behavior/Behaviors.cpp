/*
 * Steps that steer, turn, aim, fire or retire an actor, each working on the actor handed to it.
 * Those that retire one only queue its death with the army's observer, so an actor without an army
 * stays in play.
 */
#include "actor/behavior/Behaviors.h"

#include <algorithm>

#include "actor/ActorArmy.h"
#include "actor/ActorObserver.h"
#include "actor/ActorSprite.h"
#include "actor/UserInputState.h"
#include "bloc/Utility.h"
#include "gx/GxG.h"
#include "gx/math/GxRect.h"

namespace actor::behavior {

void SetAnyAsTarget::run(ActorSprite& actor) {
  // Once hasTarget is set, later steps return here and keep the same target.
  if (actor.adapter.hasTarget || actor.army == nullptr) return;
  ActorArmy* opponent = actor.army->opponentArmy;
  if (opponent == nullptr || opponent->agents.countLiving() <= 0) return;
  Agent* agent = opponent->agents.getFirstAlive();
  actor.adapter.setTarget(agent->adapter);
  actor.army->observer->addReferer(*agent, actor);
  actor.adapter.hasTarget = true;
}

void RotateByVelocityDirection::run(ActorSprite& actor) { actor.setRotationAngle(actor.motionVelocity.get_angle()); }

void RotateByMoveDirection::run(ActorSprite& actor) { actor.rotateToMoveDirection(); }

void RotateByMove::run(ActorSprite& actor) {
  // Displacement equal to standardSpeed turns by standardAngularVelocity plus the base; at rest
  // only the base remains.
  const double turn = actor.displacement.get_length() / standardSpeed * standardAngularVelocity + baseAngularVelocity;
  actor.setRotationAngle(actor.rotationAngle() + turn);
}

void ManualShot::run(ActorSprite& actor) {
  if (!userInput.isShooting) return;
  const bloc::Command& command = userInput.isBraking ? fireFocusedCommand : fireCommand;
  actor.adapter.receiveCommand(command.commandText);
}

void ManualMove::run(ActorSprite& actor) {
  bloc::Vector& velocity = actor.motionVelocity;
  if (userInput.isMoving) {
    velocity.setPolar(userInput.isBraking ? lowSpeed : highSpeed, userInput.movingAngle * bloc::Utility::TO_RADIANS);
  } else {
    // Stops the ship while passing its current angle on.
    velocity.setPolar(0, velocity.get_angle());
  }
  const gx::math::GxRect* b = gx::GxG::worldBounds;
  if (b == nullptr) return;
  bloc::Vector& p = actor.position;
  double x = std::min(std::max(p.get_x(), b->x + actualHalfSize), b->x + b->width - actualHalfSize);
  double y = std::min(std::max(p.get_y(), b->y + actualHalfSize), b->y + b->height - actualHalfSize);
  p.setCartesian(x, y);
}

void FadeOut::run(ActorSprite& actor) {
  if (actor.properFrameCount <= delayDuration) {
    actor.set_alpha(1);
    return;
  }
  // With alphaChange 0.25, the steps after the delay give 0.75, 0.5 and 0.25, and the fourth
  // queues the death.
  actor.set_alpha(actor.get_alpha() - alphaChange);
  if (actor.get_alpha() <= 0) {
    // The actor's reset leaves alpha alone, so it is restored here before reuse.
    actor.set_alpha(1);
    if (actor.army != nullptr) actor.army->observer->enqueueDeath(actor);
  }
}

void DieOutOfWorld::run(ActorSprite& actor) {
  const gx::math::GxRect* b = gx::GxG::worldBounds;
  if (b == nullptr) return;
  double x, y;
  actor.absoluteXY(x, y);
  double hw = actor.halfFrameWidth;
  double hh = actor.halfFrameHeight;
  // The whole frame must pass the margin: with a right edge at 400, margin 20 and half width 8, x
  // must exceed 428.
  bool out = b->x - leftMargin > x + hw || x - hw > b->x + b->width + rightMargin || b->y - topMargin > y + hh ||
             y - hh > b->y + b->height + bottomMargin;
  if (out && actor.army != nullptr) actor.army->observer->enqueueDeath(actor);
}

}  // namespace actor::behavior
