/*
 * Brings a sprite into line with its pattern-side actor, using a pooled vector for the absolute
 * position; a motion of (0.5, -2) gives a velocity of (30, -120).
 */
#include "game/ActorPlacement.h"

#include "actor/ActorSprite.h"
#include "bloc/Vector.h"

namespace game {

void placeAtPatternPosition(actor::ActorSprite& actor) {
  bloc::Vector* at = bloc::Vector::take();
  actor.position.getAbsolute(*at);
  actor.setCenterPosition(at->get_x(), at->get_y());
  bloc::Vector::release(at);
  actor.velocity->set(actor.motionVelocity.get_x() * 60, actor.motionVelocity.get_y() * 60);
}

}  // namespace game
