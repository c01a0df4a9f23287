/*
 * Shows particles circling inwards onto a point. They are made once, spread evenly over a full
 * turn and kept dead; emit revives them all around a new origin, and update then works out each
 * place afresh from the particle's age.
 */
#include "game/BossPreAppearanceEffect.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "bloc/Vector.h"
#include "game/Effects.h"
#include "gx/GxState.h"

namespace game {

BossPreAppearanceEffectParticle::BossPreAppearanceEffectParticle(double angleOffset) : angleOffset(angleOffset) {
  effect_detail::prepareAnimatedParticle(*this, IMAGE, FRAME_SIZE, FRAME_SIZE);
  // The particle lives as long as its animation plays: 12 frames at a rate of 24 would give 0.5.
  lifespan = numFrames / static_cast<double>(effect_detail::ANIMATION_FRAME_RATE);
  kill();
}

void BossPreAppearanceEffectParticle::update(double elapsed) {
  // A lifespan of 0 counts as run out, which avoids a division by zero. The ellipse shrinks from
  // 515 by 215 at t = 0 through 140 by 65 at t = 0.5 to a circle of 15 at t = 1, after one full
  // turn.
  const double t = lifespan > 0 ? age / lifespan : 1;
  const double r = (1 - t) * (1 - t);
  const double a = t * 2 * std::numbers::pi + angleOffset;
  // Half the size is taken off so that the sprite's centre, not its corner, lies on the curve.
  set_x(std::cos(a) * (500 * r + 15) + originX - get_width() * 0.5);
  set_y(std::sin(a) * (200 * r + 15) + originY - get_height() * 0.5);
  GxParticle::update(elapsed);
}

void BossPreAppearanceEffectParticle::reset(double x, double y) {
  animation->play("Default", true);
  GxParticle::reset(x, y);
}

namespace effect_detail {

BossPreAppearanceEffect::BossPreAppearanceEffect() {
  for (int i = 0; i < SPRITE_COUNT; ++i)
    sprites.add(std::make_unique<BossPreAppearanceEffectParticle>(i * (std::numbers::pi * 2) / SPRITE_COUNT));
}

void BossPreAppearanceEffect::emit(bloc::Vector& position) {
  const double x = position.get_x();
  const double y = position.get_y();
  // A weak vector is given back here, so its coordinates are read first and it is not used again.
  if (position.isWeak()) bloc::Vector::release(&position);
  for (BossPreAppearanceEffectParticle* sprite : sprites.members) {
    if (sprite == nullptr) continue;
    // The place given does not matter, since update replaces it with one worked out from the
    // origin.
    sprite->reset(0, 0);
    sprite->setOriginPosition(x, y);
  }
}

void BossPreAppearanceEffect::addToState(gx::GxState& state) { state.add(&sprites); }

void BossPreAppearanceEffect::killEffects() {
  for (BossPreAppearanceEffectParticle* sprite : sprites.members)
    if (sprite != nullptr && sprite->get_exists()) sprite->kill();
}

}  // namespace effect_detail

}  // namespace game
