/*
 * Makes the actors that the stage's armies keep in their pools. dressActor sets look, hit box,
 * explosion, attack and health; each factory then attaches behaviours from one ArmyBehaviors.
 * Those are shared pointers, so the many bullets of a side hold the same few objects, and a change
 * to one object reaches all actors that hold it.
 */
#include "game/PlayArmies.h"

#include "bloc/Utility.h"
#include "game/Effects.h"
#include "game/PackedFrames.h"
#include "hostkit/utils/Assets.h"

namespace game {

namespace behavior = actor::behavior;

ArmyBehaviors::ArmyBehaviors() {
  // Turns degrees into radians: 15 * R below is about 0.262 and 10 * R about 0.175.
  constexpr double R = bloc::Utility::TO_RADIANS;
  playerBulletsOut = std::make_shared<behavior::DieOutOfWorld>(50, 50, 50, 50);
  enemyAgentsOut = std::make_shared<behavior::DieOutOfWorld>(300, 50, 100, 100);
  enemyBulletsOut = std::make_shared<behavior::DieOutOfWorld>(150, 50, 50, 50);
  setAnyAsTarget = std::make_shared<behavior::SetAnyAsTarget>();
  byVelocity = std::make_shared<behavior::RotateByVelocityDirection>();
  byMoveDirection = std::make_shared<behavior::RotateByMoveDirection>();
  playerRotation = std::make_shared<behavior::RotateByMove>(17, 15 * R, R);
  enemyRotation = std::make_shared<behavior::RotateByMove>(17, 10 * R, R);
}

void dressActor(actor::ActorSprite& actor, const char* image, int frameSize, double hitbox, actor::Effect* explosion,
                double health) {
  // Without the default library no picture is loaded, but the hit box, attack and health below are
  // still set.
  if (hostkit::utils::Assets::getLibrary("default")) PackedFrames::load(actor, image, frameSize, frameSize);
  // One number gives both sides, so the hit box is square: 16 for a player's bullet in a frame of
  // 46, 2 for an enemy's.
  actor.setHitbox(hitbox, hitbox);
  actor.setExplosionEffect(explosion);
  actor.setAttack(1);
  actor.setMaxHealth(health);
}

std::unique_ptr<actor::Bullet> makePlayerBullet(const ArmyBehaviors& behaviors) {
  auto bullet =
      makeActor<actor::Bullet>("assets/images/player_bullet.png", 46, 16, Effects::bulletDestructionEffect, 0.1);
  bullet->addBehavior(behaviors.setAnyAsTarget);
  bullet->addPostBehavior(behaviors.playerBulletsOut);
  bullet->addPostBehavior(behaviors.byVelocity);
  return bullet;
}

std::unique_ptr<actor::Agent> makeEnemyAgent(const ArmyBehaviors& behaviors) {
  auto agent = makeActor<actor::Agent>("assets/images/enemy.png", 72, 32, Effects::smallEnemyDestructionEffect, 8);
  agent->addBehavior(behaviors.setAnyAsTarget);
  agent->addPostBehavior(behaviors.enemyAgentsOut);
  agent->addPostBehavior(behaviors.enemyRotation);
  return agent;
}

std::unique_ptr<actor::Bullet> makeEnemyBullet(const ArmyBehaviors& behaviors) {
  auto bullet =
      makeActor<actor::Bullet>("assets/images/enemy_bullet.png", 46, 2, Effects::bulletDestructionEffect, 0.1);
  bullet->addBehavior(behaviors.setAnyAsTarget);
  bullet->addPostBehavior(behaviors.enemyBulletsOut);
  bullet->addPostBehavior(behaviors.byMoveDirection);
  return bullet;
}

}  // namespace game
