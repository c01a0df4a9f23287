/*
 * Runs one side of the fight. Each update delivers the queued commands, tests bullets against the
 * opponent, applies the breaking countdowns and then steps the active actors, whose patterns may
 * fire new members out of the pools. Members taken from a pool are queued with the observer for
 * birth, and a first-free index per pool keeps the search for the next one short. That index holds
 * only if memberFreed is told when a member leaves play.
 */
#include "actor/ActorArmy.h"

#include "actor/ActorObserver.h"
#include "actor/Effect.h"
#include "actor/PlayerAgent.h"
#include "actor/behavior/Behavior.h"
#include "bloc/Utility.h"
#include "gx/GxObject.h"
#include "gx/GxState.h"

namespace actor {

namespace {
constexpr std::size_t COMMANDS_CAPACITY = 64;
// Below this share of its maximum health a boss shows the stronger hit.
constexpr double BOSS_DAMAGED_RATIO = 0.2;
}  // namespace

Agent& ActorArmy::dummyAgent() {
  // Made on first use and never given an army, which is how ActorAdapter::fire recognises that the
  // pool had nothing left.
  static Agent* dummy = new Agent();
  return *dummy;
}

Bullet& ActorArmy::dummyBullet() {
  static Bullet* dummy = new Bullet();
  return *dummy;
}

ActorArmy::ActorArmy(gx::GxState* gameState, ActorObserver* observer, EventTable* eventManager, int agentCount,
                     int bulletCount, const AgentFactory& agentFactory, const BulletFactory& bulletFactory)
    : observer(observer), eventManager(eventManager), gameState(gameState) {
  _commands.reserve(COMMANDS_CAPACITY);
  if (gameState != nullptr) gameState->add(&bosses);
  // A negative count is raised to 0 before the cast, since it would otherwise wrap to a huge
  // unsigned size; the loop below then adds nothing.
  agents.members.reserve(static_cast<std::size_t>(std::max(agentCount, 0)));
  for (int i = 0; i < agentCount; ++i) {
    Agent* agent = agents.add(agentFactory());
    agent->army = this;
    // The index must match the slot in the group, because memberFreed uses it to find the member
    // again.
    agent->poolIndex = i;
    observer->registerActor(*agent);
  }
  if (gameState != nullptr) gameState->add(&agents);
  bullets.members.reserve(static_cast<std::size_t>(std::max(bulletCount, 0)));
  for (int i = 0; i < bulletCount; ++i) {
    Bullet* bullet = bullets.add(bulletFactory());
    bullet->army = this;
    bullet->poolIndex = i;
    observer->registerActor(*bullet);
  }
  if (gameState != nullptr) {
    gameState->add(&bullets);
    gameState->add(this);
  }
  // The casts and the argument order rely on collide passing this army's bullets as the first
  // group and the opponent's actors as the second.
  _agentHit = [this](gx::GxObject* a, gx::GxObject* b) {
    onCollideBulletWithOpponentAgent(*static_cast<ActorSprite*>(a), *static_cast<ActorSprite*>(b));
  };
  _bossHit = [this](gx::GxObject* a, gx::GxObject* b) {
    onCollideBulletWithOpponentBoss(*static_cast<ActorSprite*>(a), *static_cast<ActorSprite*>(b));
  };
}

ActorArmy::~ActorArmy() = default;

template <class F>
void ActorArmy::forEachMember(F&& f) {
  for (Agent* a : agents.members)
    if (a != nullptr) f(*a);
  for (Bullet* b : bullets.members)
    if (b != nullptr) f(*b);
  for (BossSprite* b : bosses.members)
    if (b != nullptr) f(*b);
}

void ActorArmy::update(double) {
  if (!_commands.empty()) {
    // Every member receives each command, including those not in play. Commands sent by patterns
    // during the steps at the end of this update wait for the next one.
    forEachMember([this](ActorSprite& actor) {
      for (const std::string& text : _commands) actor.adapter.receiveCommand(text);
    });
    _commands.clear();
  }

  if (opponentArmy != nullptr) {
    // With the reduced frequency the flag flips on each update: while true it tests and turns
    // false, while false it skips and turns true. Starting from true, updates 1, 3 and 5 test.
    if (!reduceCollisionDetectionFrequency) {
      collide();
    } else if (collisionDetectionIsActive) {
      collide();
      collisionDetectionIsActive = false;
    } else {
      collisionDetectionIsActive = true;
    }
  }

  // Damage is repeated on each counted update, so bullets that appear during the countdown are
  // broken too. Hidden bullets are spared here but not by the countdown below.
  if (bulletsBreakingRemainingFrameCount >= 1) {
    for (Bullet* b : bullets.members)
      if (b != nullptr && b->get_exists() && !b->isHidden) b->receiveDamage(BREAKING_DAMAGE);
    --bulletsBreakingRemainingFrameCount;
  }
  if (spritesBreakingRemainingFrameCount >= 1) {
    for (Bullet* b : bullets.members)
      if (b != nullptr && b->get_exists()) b->receiveDamage(BREAKING_DAMAGE);
    for (Agent* a : agents.members)
      if (a != nullptr && a->get_exists()) a->receiveDamage(BREAKING_DAMAGE);
    --spritesBreakingRemainingFrameCount;
  }

  forEachMember([this](ActorSprite& actor) { stepActor(actor); });
}

void ActorArmy::collide() {
  gx::GxG::overlap(&bullets, &opponentArmy->agents, _agentHit);
  gx::GxG::overlap(&bullets, &opponentArmy->bosses, _bossHit);
}

void ActorArmy::stepActor(ActorSprite& actor) {
  if (actor.get_active()) runStep(actor);
}

void ActorArmy::runStep(ActorSprite& actor) {
  actor.runBehaviors();
  actor.adapter.stepPattern();
  // Displacement is measured after behaviours and patterns have run but before the
  // post-behaviours. A move made by a post-behaviour therefore counts towards the next frame's
  // displacement.
  double x, y, previousX, previousY;
  actor.position.getCartesian(x, y);
  actor.previousPosition.getCartesian(previousX, previousY);
  actor.displacement.setCartesian(x - previousX, y - previousY);
  actor.previousPosition.set(actor.position);
  actor.runPostBehaviors();
  ++actor.properFrameCount;
}

template <class T>
T* ActorArmy::recycle(gx::group::GxTypedGroup<T>& pool, int& firstFree, T& dummy) {
  int count = static_cast<int>(pool.members.size());
  // Starts at the first slot that may be free. With firstFree at 3 and slots 3 and 4 in play, slot
  // 5 is handed out and the index becomes 6; freeing slot 2 later brings it back to 2.
  for (int i = firstFree; i < count; ++i) {
    T* member = pool.members[static_cast<std::size_t>(i)];
    if (member == nullptr || member->get_exists()) continue;
    firstFree = i + 1;
    member->revive();
    member->resetContents();
    observer->enqueueBirth(*member);
    return member;
  }
  // Dry until a member leaves play: later requests return at once.
  firstFree = count;
  return &dummy;
}

Agent* ActorArmy::newAgent() { return recycle(agents, _firstFreeAgent, dummyAgent()); }
Bullet* ActorArmy::newBullet() { return recycle(bullets, _firstFreeBullet, dummyBullet()); }

void ActorArmy::memberFreed(ActorSprite& actor) {
  if (actor.poolIndex < 0) return;
  auto index = static_cast<std::size_t>(actor.poolIndex);
  // An agent and a bullet can share an index, so the pointer comparison decides which pool the
  // actor belongs to. The index only ever moves down here, which keeps lower free slots reachable.
  if (index < agents.members.size() && agents.members[index] == &actor && actor.poolIndex < _firstFreeAgent)
    _firstFreeAgent = actor.poolIndex;
  if (index < bullets.members.size() && bullets.members[index] == &actor && actor.poolIndex < _firstFreeBullet)
    _firstFreeBullet = actor.poolIndex;
}

void ActorArmy::addBoss(BossSprite* boss) {
  boss->army = this;
  observer->registerActor(*boss);
  bosses.add(boss);
  if (onAddBoss) onAddBoss();
}

void ActorArmy::addBoss(std::unique_ptr<BossSprite> boss) {
  // The raw pointer is taken before the move empties `boss`. It stays valid as the vector grows,
  // because only the owning pointers are relocated.
  BossSprite* raw = boss.get();
  _ownedBosses.push_back(std::move(boss));
  addBoss(raw);
}

void ActorArmy::killAll() {
  // Ends actors on the spot instead of through the observer's queue. The explosion comes before
  // initialize, as in the observer, while the actor still has its state from play.
  auto end = [](ActorSprite& actor) {
    if (!actor.get_exists()) return;
    if (actor.isToExplode) actor.explode();
    actor.initialize();
  };
  forEachMember(end);
  _commands.clear();
}

void ActorArmy::stopBlocPatterns() {
  forEachMember([](ActorSprite& actor) {
    if (actor.get_exists()) actor.adapter.setBlocPattern(bloc::Utility::NULL_PATTERN);
  });
}

void ActorArmy::sendGameOverNotice() {
  stopMusic();
  // The cast gives null for a missing state or one that is not a play state, and the notice is
  // then dropped.
  if (auto* playState = dynamic_cast<IPlayState*>(gameState)) playState->gameOver(2);
}

void ActorArmy::sendClearStageNotice() {
  if (auto* playState = dynamic_cast<IPlayState*>(gameState)) playState->clearStage();
}

void ActorArmy::onCollideBulletWithOpponentAgent(ActorSprite& bullet, ActorSprite& agent) {
  if (bullet.isHidden) return;
  // Ignores a repeated report of the same pair within one frame of the bullet. Only the last agent
  // is remembered, so a bullet touching two agents can still hit both.
  if (bullet.lastCollisionFrameCount == bullet.properFrameCount && bullet.lastCollidedSprite == &agent) return;
  bullet.lastCollisionFrameCount = bullet.properFrameCount;
  bullet.lastCollidedSprite = &agent;
  if (bullet.applyDamageTo(agent)) {
    ++killsCount;
    if (onKilledOpponentAgent) onKilledOpponentAgent(bullet, static_cast<Agent&>(agent));
  }
  agent.applyDamageTo(bullet);
}

void ActorArmy::onCollideBulletWithOpponentBoss(ActorSprite& bullet, ActorSprite& boss) {
  if (bullet.isHidden) return;
  bullet.applyDamageTo(boss);
  boss.applyDamageTo(bullet);
  // Read after the damage, so the effect matches the health that is left: 0.1 shows the stronger
  // hit, while exactly 0.2, or 0 for a beaten boss, shows the ordinary one.
  double ratio = boss.healthRatio();
  Effect* effect = ratio > 0 && ratio < BOSS_DAMAGED_RATIO ? Effects::bulletHitDamageEffect : Effects::bulletHitEffect;
  effect->emit(boss.position);
}

}  // namespace actor
