#include "actor/Effect.h"

namespace actor {

NullEffect Effects::nullEffect;

void Effects::killPlayerLifeRelatedEffects() {
  for (Effect* e : playerLostEffects) e->kill();
  for (Effect* e : playerExtendEffects) e->kill();
}

void Effects::clear() {
  for (Effect** e : {&bossDamageEffect, &bossPreAppearanceEffect, &bossPostAppearanceEffect, &bossDestructionEffect,
                     &bulletHitEffect, &bulletHitDamageEffect, &playerDamageEffect})
    *e = &nullEffect;
  playerLostEffects.fill(&nullEffect);
  playerExtendEffects.fill(&nullEffect);
}

}  // namespace actor
