/*
 * Overrides the particle's position just before drawing; until a living ship has first been found,
 * the particle keeps its own position.
 */
#include "actor/ActorEffectSprite.h"

#include "actor/ActorArmy.h"
#include "actor/BasicSprite.h"
#include "actor/Effect.h"

namespace actor {

ActorEffectSprite::ActorEffectSprite(IPlayState* playState) : playState(playState) {
  if (game::BasicSprite::antialiasingSetting != nullptr && *game::BasicSprite::antialiasingSetting)
    set_antialiasing(true);
}

void ActorEffectSprite::draw() {
  ActorArmy* army = playState != nullptr ? playState->playerArmy() : nullptr;
  Agent* ship = army != nullptr ? army->agents.getFirstAlive() : nullptr;
  if (ship != nullptr) {
    // Ship centre minus half the particle's own size: a ship at 100, 40 wide, and a particle 10
    // wide give 115.
    _lastX = ship->get_x() + ship->get_width() * 0.5 - get_width() * 0.5;
    _lastY = ship->get_y() + ship->get_height() * 0.5 - get_height() * 0.5;
    _placed = true;
  }
  if (_placed) {
    set_x(_lastX);
    set_y(_lastY);
  }
  GxParticle::draw();
}

}  // namespace actor
