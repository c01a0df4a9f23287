/*
 * Sets two opposing armies against each other and checks how the observer applies queued births
 * and deaths and keeps the list of referers to an actor. Tests take actors from an army's pool,
 * usually run a frame so that the births take effect, then hit, vanish or enqueue them. A queued
 * death shows only after a further frame, because the observer is updated after both armies. Pool
 * slots are reused, so several tests ask for a new bullet and rely on getting the one that just
 * died.
 */
#include <gtest/gtest.h>

#include "actor/behavior/Behaviors.h"
#include "field_support.h"

namespace {

using namespace fieldtest;

class Observer : public Field {};

TEST_F(Observer, ATargetDiesWithTheShipAndNotWithAHit) {
  makeArmies();
  PlayerAgent& ship = spawn<PlayerAgent>(*player, 0, 0);
  // resetContents carries the initial stock into the lives held, so with none to spare the very
  // first hit is fatal and receiveDamage returns true.
  ship.initialLifeStock = 0;
  ship.resetContents();
  Agent& hunter = spawn(*enemy, 0, -100);
  hunter.addBehavior(std::make_shared<behavior::SetAnyAsTarget>());
  frame(2);
  ASSERT_EQ(&hunter.adapter.target(), &ship.adapter);
  ASSERT_TRUE(hunter.adapter.hasTarget);
  EXPECT_TRUE(ship.receiveDamage(1));
  frame();
  EXPECT_FALSE(ship.get_exists());
  EXPECT_FALSE(hunter.adapter.hasTarget);
  // A lost target falls back to the shared dummy adapter, so target() still has something to refer
  // to; hasTarget is what tells the two apart.
  EXPECT_EQ(&hunter.adapter.target(), &ActorAdapter::DUMMY_ADAPTER());
}

TEST_F(Observer, ARecycledRefererBoundElsewhereStaysBound) {
  makeArmies();
  Agent& first = spawn(*enemy, 0, 0);
  Agent& second = spawn(*enemy, 50, 0);
  frame();
  // A bullet bound to the first agent dies and is reborn bound to the second.
  Bullet* b = enemy->newBullet();
  b->position.setRelative(first.position);
  b->_isBinded = true;
  b->_positionBindingReferenceActor = &first;
  observer.addReferer(first, *b);
  frame();
  observer.enqueueDeath(*b);
  frame();
  // The rest holds only if the pool hands back the same bullet, so the test stops here otherwise.
  ASSERT_EQ(enemy->newBullet(), b);
  b->position.setRelative(second.position);
  // An offset of 1 from the second agent at x = 50. Had the first agent's death unbound the
  // bullet, its x would have turned absolute, 51 instead of 1.
  b->position.setCartesian(1, 2);
  b->_isBinded = true;
  b->_positionBindingReferenceActor = &second;
  observer.addReferer(second, *b);
  frame();
  observer.enqueueDeath(first);
  frame();
  EXPECT_TRUE(b->_isBinded);
  EXPECT_TRUE(b->position.isRelative());
  EXPECT_DOUBLE_EQ(b->position.get_x(), 1);
}

TEST_F(Observer, VanishingDoesNotExplodeAndDamagePlusVanishExplodesOnce) {
  buildPatterns("patterns: {gone: [{vanish: }]}\n");
  makeArmies();
  RecordingEffect boom(&log, "boom");
  Agent& quiet = spawn(*enemy, 1, 1, pattern("gone"));
  quiet.setExplosionEffect(&boom);
  frame(2);
  EXPECT_FALSE(quiet.get_exists());
  EXPECT_TRUE(log.empty());
  Agent& loud = spawn(*enemy, 2, 2, pattern("gone"));
  loud.setExplosionEffect(&boom);
  // Just one frame, so that the hit below and the pattern's own vanish meet in the next one.
  frame();
  loud.receiveDamage(5);
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"boom 2,2"}));
  EXPECT_FALSE(loud.get_exists());
}

// However often an actor dies in a frame, it holds one place in the death
// queue; once its death is applied (or the queue emptied by a restart) it can
// be queued again.
TEST_F(Observer, AnActorDyingTwiceInAFrameIsQueuedOnce) {
  makeArmies();
  Bullet* b = enemy->newBullet();
  frame();
  observer.enqueueDeath(*b);
  observer.enqueueDeath(*b);
  EXPECT_EQ(observer.pendingDeaths(), 1u);
  frame();
  EXPECT_FALSE(b->get_exists());
  ASSERT_EQ(enemy->newBullet(), b);
  frame();
  observer.enqueueDeath(*b);
  EXPECT_EQ(observer.pendingDeaths(), 1u);
  // If clearAll left the bullet marked as queued, the next enqueue would be refused and the count
  // would be 0 instead of 1.
  observer.clearAll();
  observer.enqueueDeath(*b);
  EXPECT_EQ(observer.pendingDeaths(), 1u);
  frame();
  EXPECT_FALSE(b->get_exists());
}

TEST_F(Observer, AHiddenBirthIsActiveButUnseen) {
  makeArmies();
  Bullet* b = enemy->newBullet();
  b->isHidden = true;
  frame();
  EXPECT_TRUE(b->get_active());
  EXPECT_FALSE(b->get_visible());
}

TEST_F(Observer, TheShipsReferersDoNotGrowWithEveryBulletOfAStage) {
  buildPatterns(R"(
patterns:
  rain:
    - endless: [{loop: {count: 6, pattern: [{fire: {pattern: [{wait: 2}, {vanish: }]}}]}}, {wait: 1}]
)");
  makeArmies(8, 2, 64);
  PlayerAgent& ship = spawn<PlayerAgent>(*player, 0, 300);
  auto target = std::make_shared<behavior::SetAnyAsTarget>();
  // The behavior goes on the pooled bullets before any is fired, so each rebirth picks the ship
  // again and adds a referer to it.
  for (Bullet* b : enemy->bullets.members) b->addBehavior(target);
  spawn(*enemy, 0, -300, pattern("rain"));
  frame(600);  // about 3,600 bullets aimed at the ship
  const auto* referers = observer.referersOf(ship);
  ASSERT_NE(referers, nullptr);
  EXPECT_LE(referers->size(), ActorObserver::REFERERS_CAPACITY);
  EXPECT_EQ(referers->capacity(), ActorObserver::REFERERS_CAPACITY);
  // Guards against an empty pass: some bullets must still be aiming at the ship when the list is
  // measured.
  int live = 0;
  for (Bullet* b : enemy->bullets.members) live += b->get_exists() && &b->adapter.target() == &ship.adapter;
  EXPECT_GT(live, 0);
}

TEST_F(Observer, OnlyAnActorReferredToHoldsRoomForReferers) {
  makeArmies();
  Agent& a = spawn(*enemy, 0, 0);
  Bullet* b = enemy->newBullet();
  ASSERT_NE(observer.referersOf(*b), nullptr);
  EXPECT_EQ(observer.referersOf(*b)->capacity(), 0u);
  observer.addReferer(a, *b);
  EXPECT_EQ(observer.referersOf(a)->capacity(), ActorObserver::REFERERS_CAPACITY);
  // Room is reserved for the actor referred to, not for the one referring.
  EXPECT_EQ(observer.referersOf(*b)->capacity(), 0u);
}

TEST_F(Observer, ARestartEmptiesListsAndQueues) {
  makeArmies();
  Agent& a = spawn(*enemy, 0, 0);
  Bullet* b = enemy->newBullet();
  observer.addReferer(a, *b);
  observer.enqueueDeath(a);
  observer.clearAll();
  EXPECT_EQ(observer.pendingDeaths(), 0u);
  EXPECT_EQ(observer.pendingBirths(), 0u);
  EXPECT_TRUE(observer.referersOf(a)->empty());
}

}  // namespace
