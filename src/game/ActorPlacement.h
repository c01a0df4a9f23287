#pragma once
// Stage play placing an actor itself (a boss, an endless enemy) keeps its
// sprite in step with the pattern side, as the actor's own update does every
// frame.

namespace actor {
class ActorSprite;
}

namespace game {

// Centres the sprite on the actor's absolute pattern position and sets its
// engine velocity to 60 times its per-frame motion.
void placeAtPatternPosition(actor::ActorSprite& actor);

}  // namespace game
