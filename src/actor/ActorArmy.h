#pragma once
// One side of the fight: fixed pools of agents and bullets made at
// construction, the bosses added during play, the commands the side's actors
// send one another, the collision tests of its bullets against the opponent's
// agents and bosses, the breaking countdowns, and the pattern step of every
// actor, once per frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actor/ActorSprite.h"
#include "gx/GxBasic.h"
#include "gx/GxG.h"
#include "gx/group/GxTypedGroup.h"

namespace gx {
class GxState;
}

namespace actor {

class ActorObserver;
class BossSprite;
class EventTable;

class ActorArmy : public gx::GxBasic {
 public:
  using AgentFactory = std::function<std::unique_ptr<Agent>()>;
  using BulletFactory = std::function<std::unique_ptr<Bullet>()>;

  // Fills both pools and adds, to the game state when there is one, the
  // bosses, agents and bullets groups and then the army itself.
  ActorArmy(gx::GxState* gameState, ActorObserver* observer, EventTable* eventManager, int agentCount, int bulletCount,
            const AgentFactory& agentFactory, const BulletFactory& bulletFactory);
  ~ActorArmy() override;

  gx::group::GxTypedGroup<Agent> agents;
  gx::group::GxTypedGroup<Bullet> bullets;
  gx::group::GxTypedGroup<BossSprite> bosses;
  ActorObserver* observer;
  // Stage play's event manager, held for its actors' events.
  EventTable* eventManager;
  ActorArmy* opponentArmy = nullptr;
  // Collision tests on every other update only.
  bool reduceCollisionDetectionFrequency = false;
  // Opponent agents killed by this army's bullets.
  int32_t killsCount = 0;
  std::function<void(ActorSprite& bullet, Agent& agent)> onKilledOpponentAgent;
  std::function<void()> onAddBoss;
  // Called by the boss actions when a boss is defeated.
  std::function<void()> onDefeated;
  gx::GxState* gameState;
  bool collisionDetectionIsActive = true;
  int32_t bulletsBreakingRemainingFrameCount = 0;
  int32_t spritesBreakingRemainingFrameCount = 0;

  // Commands delivery, collisions, breaking, then every actor's step.
  void update(double elapsed) override;
  // One frame of one actor: behaviours, patterns, turn rates, displacement,
  // post-behaviours, frame count. Inactive actors are skipped.
  void stepActor(ActorSprite& actor);
  // The step itself, whether or not the actor is active.
  static void runStep(ActorSprite& actor);
  // The first free member, revived, reset and queued for birth; the shared
  // spare actor when every member is in play.
  Agent* newAgent();
  Bullet* newBullet();
  // Adds a boss that someone else owns, or one the army then owns.
  void addBoss(BossSprite* boss);
  void addBoss(std::unique_ptr<BossSprite> boss);
  // Ends every actor at once and drops the pending commands.
  void killAll();
  // Breaks bullets and agents (not bosses) for the next 4 updates.
  void breakAll() { spritesBreakingRemainingFrameCount = BREAKING_FRAMES; }
  // Breaks the bullets that are not hidden for the next 4 updates.
  void breakBullets() { bulletsBreakingRemainingFrameCount = BREAKING_FRAMES; }
  // Every existing actor gets the null pattern.
  void stopBlocPatterns();
  void sendGameOverNotice();
  void sendClearStageNotice();
  // Queues a command text for every actor of the army at the next update.
  void queueCommand(const std::string& commandText) { _commands.push_back(commandText); }

  void onCollideBulletWithOpponentAgent(ActorSprite& bullet, ActorSprite& agent);
  void onCollideBulletWithOpponentBoss(ActorSprite& bullet, ActorSprite& boss);

  // A member left play: its slot may be handed out again.
  void memberFreed(ActorSprite& actor);

  // Handed out when a pool is exhausted; never in play.
  static Agent& dummyAgent();
  static Bullet& dummyBullet();

  static constexpr int BREAKING_FRAMES = 4;
  // Damage that breaks any actor that is not invincible.
  static constexpr double BREAKING_DAMAGE = 999999999;

 private:
  template <class T>
  T* recycle(gx::group::GxTypedGroup<T>& pool, int& firstFree, T& dummy);
  void collide();
  template <class F>
  void forEachMember(F&& f);

  std::vector<std::string> _commands;
  std::vector<std::unique_ptr<BossSprite>> _ownedBosses;
  // No member below these slots is free.
  int _firstFreeAgent = 0;
  int _firstFreeBullet = 0;
  gx::GxG::NotifyCallback _agentHit;
  gx::GxG::NotifyCallback _bossHit;
};

}  // namespace actor
