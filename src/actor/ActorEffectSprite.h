#pragma once
// The particle of the player-life effects: wherever its own motion takes it,
// it is drawn centred on the player's ship.

#include "gx/effects/particles/GxParticle.h"

namespace actor {

class IPlayState;

class ActorEffectSprite : public gx::effects::particles::GxParticle {
 public:
  explicit ActorEffectSprite(IPlayState* playState);

  // Centred on the first living ship of the player's army; with none, where
  // it was last drawn.
  void draw() override;

  IPlayState* playState;

 private:
  bool _placed = false;
  double _lastX = 0;
  double _lastY = 0;
};

}  // namespace actor
