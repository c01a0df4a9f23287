/*
 * Fades a marker in over the braking ship while the ship itself turns translucent, both driven by
 * one fade level. The behaviour sets visibility, opacity and the sprite to follow; the marker,
 * updated and drawn by the state, takes its position from that sprite.
 */
#include "actor/behavior/ShowHitBox.h"

#include "actor/ActorSprite.h"
#include "actor/UserInputState.h"
#include "gx/GxState.h"

namespace actor::behavior {

namespace show_hit_box {

// The placeholder keeps referenceSprite non-null, so update and draw need no check before the
// first braking.
DependentSprite::DependentSprite() : _placeholder(std::make_unique<game::BasicSprite>()) {
  referenceSprite = _placeholder.get();
}

void DependentSprite::update(double elapsed) {
  if (!referenceSprite->get_visible()) set_visible(false);
  if (referenceSprite->get_active()) BasicSprite::update(elapsed);
}

void DependentSprite::draw() {
  // Placed at draw time, so the marker uses the ship's latest position whichever of them was
  // updated first.
  setCenterPosition(referenceSprite->get_x() + referenceSprite->halfWidth,
                    referenceSprite->get_y() + referenceSprite->halfHeight);
  BasicSprite::draw();
}

}  // namespace show_hit_box

ShowHitBox::ShowHitBox(gx::GxState& state, UserInputState& userInput) : userInput(userInput) {
  auto sprite = std::make_unique<show_hit_box::DependentSprite>();
  sprite->loadGraphic(IMAGE);
  sprite->set_visible(false);
  hitBoxSprite = state.add(std::move(sprite));
}

void ShowHitBox::run(ActorSprite& actor) {
  if (userInput.isBraking) {
    hitBoxSprite->setReference(actor);
    hitBoxSprite->set_visible(true);
    if (++fadeLevel > fadeMaxLevel) fadeLevel = fadeMaxLevel;
  } else if (fadeLevel > 0) {
    if (--fadeLevel == 0) hitBoxSprite->set_visible(false);
  }
  // At level 5 of 10 the marker's alpha is 0.5 and the ship's is 1 - 0.7 * 0.5 = 0.65.
  double r = static_cast<double>(fadeLevel) / fadeMaxLevel;
  hitBoxSprite->set_alpha(r);
  actor.set_alpha(1 - SHIP_FADE * r);
}

}  // namespace actor::behavior
