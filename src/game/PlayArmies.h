#pragma once

#include <memory>

#include "actor/ActorArmy.h"
#include "actor/ActorSprite.h"
#include "actor/behavior/Behaviors.h"

namespace actor {
class Effect;
}  // namespace actor

namespace game {

// How many actors each side of stage play keeps in its pools.
struct ArmySizes {
  static constexpr int PLAYER_AGENTS = 1, PLAYER_BULLETS = 256, ENEMY_AGENTS = 128, ENEMY_BULLETS = 2048;
};

// The behaviours shared by every actor of one kind in stage play: made once per
// field, handed to each actor the factories below make.
struct ArmyBehaviors {
  ArmyBehaviors();

  std::shared_ptr<actor::behavior::DieOutOfWorld> playerBulletsOut, enemyAgentsOut, enemyBulletsOut;
  std::shared_ptr<actor::behavior::SetAnyAsTarget> setAnyAsTarget;
  std::shared_ptr<actor::behavior::RotateByVelocityDirection> byVelocity;
  std::shared_ptr<actor::behavior::RotateByMoveDirection> byMoveDirection;
  std::shared_ptr<actor::behavior::RotateByMove> playerRotation, enemyRotation;
};

// Gives an actor of stage play its look, hit box, explosion, attack and health.
// The graphic is loaded only where the program's images are at hand: tools that
// play a stage without a window count bullets without it.
void dressActor(actor::ActorSprite& actor, const char* image, int frameSize, double hitbox, actor::Effect* explosion,
                double health);

template <class T>
std::unique_ptr<T> makeActor(const char* image, int frameSize, double hitbox, actor::Effect* explosion, double health) {
  auto made = std::make_unique<T>();
  dressActor(*made, image, frameSize, hitbox, explosion, health);
  return made;
}

// The player's ship as every field shows it: its look, hit box and health; the
// caller adds how it is steered.
template <class T>
std::unique_ptr<T> makePlayerShip(actor::Effect* damageEffect) {
  return makeActor<T>("assets/images/player.png", 72, 4, damageEffect, actor::ActorArmy::BREAKING_DAMAGE);
}

std::unique_ptr<actor::Bullet> makePlayerBullet(const ArmyBehaviors& behaviors);
std::unique_ptr<actor::Agent> makeEnemyAgent(const ArmyBehaviors& behaviors);
std::unique_ptr<actor::Bullet> makeEnemyBullet(const ArmyBehaviors& behaviors);

}  // namespace game
