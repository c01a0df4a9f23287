#include "actor/PlayerAgent.h"

#include <algorithm>

#include "actor/ActorArmy.h"
#include "actor/ActorObserver.h"
#include "actor/Effect.h"
#include "gx/GxCamera.h"
#include "gx/GxG.h"
#include "gx/GxObject.h"
#include "gx/system/frontEnds/CameraFrontEnd.h"

namespace actor {

namespace {
// A hit darkens the top camera for a moment: black at 64 of 255.
constexpr uint32_t HIT_FADE_COLOR = 0x40000000;
constexpr double HIT_FADE_SECONDS = 0.2;
constexpr double HIT_SHAKE_INTENSITY = 0.02;
constexpr double HIT_SHAKE_SECONDS = 0.5;
}  // namespace

PlayerAgent::PlayerAgent() { resetShip(); }

void PlayerAgent::resetShip() {
  lifeStock = initialLifeStock;
  remainingInvincibilityFrameCount = 0;
  set_allowCollisions(gx::GxObject::ANY);
}

ActorSprite* PlayerAgent::resetContents() {
  ActorSprite::resetContents();
  resetShip();
  return this;
}

void PlayerAgent::update(double elapsed) {
  if (remainingInvincibilityFrameCount > 0) {
    --remainingInvincibilityFrameCount;
    set_visible(remainingInvincibilityFrameCount % 4 < 2);
    if (remainingInvincibilityFrameCount == 0) set_allowCollisions(gx::GxObject::ANY);
  }
  if (extendable && army != nullptr && army->killsCount >= KILLS_PER_EXTEND) {
    army->killsCount -= KILLS_PER_EXTEND;
    extend(1);
  }
  ActorSprite::update(elapsed);
}

bool PlayerAgent::receiveDamage(double) {
  // A ship that is gone, or still invincible from a hit earlier in this
  // frame, takes no further hit.
  if (lifeStock < 0 || remainingInvincibilityFrameCount > 0) return false;
  --lifeStock;
  Effects::killPlayerLifeRelatedEffects();
  if (army != nullptr && army->opponentArmy != nullptr) army->opponentArmy->breakBullets();
  if (gx::GxG::cameras != nullptr) gx::GxG::cameras->shake(HIT_SHAKE_INTENSITY, HIT_SHAKE_SECONDS);
  if (onDied) onDied();
  if (lifeStock < 0) {
    if (army != nullptr) {
      army->observer->enqueueDeath(*this);
      isToExplode = true;
      army->sendGameOverNotice();
    }
    return true;
  }
  // A stock set above the maximum has no effect of its own.
  if (lifeStock < MAX_LIFE_STOCK) Effects::playerLostEffects[static_cast<std::size_t>(lifeStock)]->emit(position);
  Effects::playerDamageEffect->emit(position);
  if (gx::GxG::cameras != nullptr && !gx::GxG::cameras->list.empty())
    gx::GxG::cameras->list.back()->fade(HIT_FADE_COLOR, HIT_FADE_SECONDS, true, nullptr, false);
  remainingInvincibilityFrameCount = INVINCIBILITY_FRAMES;
  set_allowCollisions(gx::GxObject::NONE);
  if (lifeStock == MAX_LIFE_STOCK - 1 && army != nullptr) army->killsCount = 0;
  return false;
}

void PlayerAgent::extend(int32_t value) {
  // A ship that is gone (or not in play) has no lives to add to.
  if (lifeStock < 0 || !get_alive() || lifeStock >= MAX_LIFE_STOCK || value <= 0) return;
  lifeStock = std::min(lifeStock + value, MAX_LIFE_STOCK);
  Effects::playerExtendEffects[static_cast<std::size_t>(lifeStock - 1)]->emit(position);
}

}  // namespace actor
