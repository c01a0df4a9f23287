/*
 * Holds the one null effect and the operations over the shared effect table, whose slots point at
 * it when unset, so the loops here call through each slot without a null check.
 */
#include "actor/Effect.h"

#include "gx/GxG.h"
#include "gx/system/GxSound.h"
#include "gx/system/frontEnds/SoundFrontEnd.h"

namespace actor {

NullEffect Effects::nullEffect;

void Effects::killPlayerLifeRelatedEffects() {
  for (Effect* e : playerLostEffects) e->killEffects();
  for (Effect* e : playerExtendEffects) e->killEffects();
}

// Only repoints the slots; nothing is deleted here.
void Effects::clear() {
  for (Effect** e : {&bulletDestructionEffect, &smallEnemyDestructionEffect, &bossDamageEffect,
                     &bossPreAppearanceEffect, &bossPostAppearanceEffect, &bossDestructionEffect, &bulletHitEffect,
                     &bulletHitDamageEffect, &playerDamageEffect})
    *e = &nullEffect;
  playerLostEffects.fill(&nullEffect);
  playerExtendEffects.fill(&nullEffect);
}

void stopMusic() {
  if (gx::GxG::sound != nullptr && gx::GxG::sound->music != nullptr) gx::GxG::sound->music->stop();
}

}  // namespace actor
