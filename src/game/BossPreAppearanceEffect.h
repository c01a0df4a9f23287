#pragma once
// Before a boss enters, six animated sprites spiral in towards its position
// from a wide, flat ellipse, closing in over one turn while each plays its
// one-second animation once.

#include "actor/Effect.h"
#include "gx/effects/particles/GxParticle.h"
#include "gx/group/GxTypedGroup.h"

namespace game {

class BossPreAppearanceEffectParticle : public gx::effects::particles::GxParticle {
 public:
  explicit BossPreAppearanceEffectParticle(double angleOffset);
  // Where on the ellipse the sprite starts, in radians.
  double angleOffset;
  // Centre of the spiral, in world pixels.
  double originX = 0;
  double originY = 0;

  void update(double elapsed) override;
  // Restarts the animation from its first frame, then revives the particle.
  void reset(double x, double y) override;
  void setOriginPosition(double x, double y) {
    originX = x;
    originY = y;
  }

  static constexpr const char* IMAGE = "assets/images/boss_appearance.png";
  static constexpr int FRAME_SIZE = 120;
};

namespace effect_detail {

class BossPreAppearanceEffect : public actor::Effect {
 public:
  static constexpr int SPRITE_COUNT = 6;
  BossPreAppearanceEffect();
  gx::group::GxTypedGroup<BossPreAppearanceEffectParticle> sprites{SPRITE_COUNT};

  void emit(bloc::Vector& position) override;
  void addToState(gx::GxState& state) override;
  void killEffects() override;
};

}  // namespace effect_detail

}  // namespace game
