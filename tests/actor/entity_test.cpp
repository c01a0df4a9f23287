/*
 * Follows an actor through damage, death, reuse and movement, and checks the animation frame that
 * shows its angle. A fatal hit only queues the death; a frame carries it out, and newAgent may
 * then hand out the same object again. Movement is compared with a plain GxSprite given the same
 * numbers. The actor works with its centre and a velocity per frame, the sprite with its corner
 * and a velocity per second, so the tests convert by half sizes and by 60.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "actor/behavior/Behaviors.h"
#include "field_support.h"
#include "gx/graphics/BitmapFrontEnd.h"
#include "scene/display/BitmapData.h"

namespace {

using namespace fieldtest;

class Entity : public Field {};

TEST_F(Entity, DamageKillsOnceAtZeroAndSparesTheInvincible) {
  makeArmies();
  Agent& a = spawn(*enemy, 0, 0);
  a.setMaxHealth(3);
  a.heal();
  EXPECT_FALSE(a.receiveDamage(2));
  EXPECT_TRUE(a.receiveDamage(1)) << "exactly 0 kills";
  // The death is still only queued here. A second kill would queue it twice, which the count of 1
  // below rules out.
  EXPECT_FALSE(a.receiveDamage(1)) << "a dying actor is hit no more";
  EXPECT_EQ(observer.pendingDeaths(), 1u);
  EXPECT_TRUE(a.isToExplode);

  Agent& b = spawn(*enemy, 0, 0);
  b.isInvincible = true;
  // Even the damage used to break a whole army leaves the starting health of 1 untouched.
  EXPECT_FALSE(b.receiveDamage(ActorArmy::BREAKING_DAMAGE));
  EXPECT_DOUBLE_EQ(b.health, 1);
}

TEST_F(Entity, SetMaxHealthWaitsForHealOrReset) {
  makeArmies();
  Agent& a = spawn(*enemy, 0, 0);
  a.setMaxHealth(10);
  // The new maximum leaves the current health at its starting 1, so an actor that isn't healed
  // dies from one point of damage.
  EXPECT_DOUBLE_EQ(a.health, 1);
  a.heal();
  EXPECT_DOUBLE_EQ(a.health, 10);
  EXPECT_DOUBLE_EQ(a.healthRatio(), 1);
}

TEST_F(Entity, ARecycledActorKeepsItsMakingAndLosesItsLife) {
  buildPatterns("patterns: {p: [{wait: 100}]}\n");
  makeArmies(8, 1, 4);
  auto behaviour = std::make_shared<behavior::RotateByMoveDirection>();
  RecordingEffect boom(&log, "boom");
  Agent& a = spawn(*enemy, 5, 6, pattern("p"));
  a.addBehavior(behaviour);
  a.setMaxHealth(4)->setAttack(2)->setExplosionEffect(&boom);
  // Three frames at (1, 1) take the actor from (5, 6) to (8, 9), where the explosion is logged.
  a.motionVelocity.setCartesian(1, 1);
  frame(3);
  a.receiveDamage(10);
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"boom 8,9"}));
  // Written after the death, so that only the reuse itself can clear it.
  a.bearingAngularVelocity() = 0.5;
  Agent* again = enemy->newAgent();
  ASSERT_EQ(again, &a);
  // What was set up on the actor stays: behaviours, effect, attack and maximum health, to which
  // the health returns.
  EXPECT_EQ(a.behaviors().size(), 1u);
  EXPECT_EQ(a.explosionEffect, &boom);
  EXPECT_DOUBLE_EQ(a.attack, 2);
  EXPECT_DOUBLE_EQ(a.health, 4);
  // From here on, what belonged to the old life is back at its start, with the actor facing up.
  EXPECT_EQ(a.properFrameCount, 0);
  EXPECT_DOUBLE_EQ(a.position.get_length(), 0);
  EXPECT_DOUBLE_EQ(a.motionVelocity.get_length(), 0);
  EXPECT_DOUBLE_EQ(a.bearingAngularVelocity(), 0);
  EXPECT_DOUBLE_EQ(a.rotationAngle(), -M_PI / 2);
  EXPECT_FALSE(a.adapter.globalElement().hasPattern);
  // Without a target the adapter refers to a shared dummy, so target() still has something to
  // return.
  EXPECT_EQ(&a.adapter.target(), &ActorAdapter::DUMMY_ADAPTER());
  EXPECT_EQ(a.adapter.gunCount(), 1u);
  EXPECT_FALSE(a.get_active()) << "inactive until its birth";
}

TEST_F(Entity, AnActorGivenNoExplosionVanishesQuietly) {
  buildPatterns("patterns: {p: [{wait: 100}]}\n");
  makeArmies(8, 1, 4);
  Agent& a = spawn(*enemy, 5, 6, pattern("p"));
  a.setMaxHealth(1)->setExplosionEffect(nullptr);
  frame();
  a.receiveDamage(10);
  frame();
  // Null is replaced by a shared effect that does nothing, so the field still points at an effect
  // when the actor dies.
  EXPECT_EQ(a.explosionEffect, &Effects::nullEffect);
  EXPECT_FALSE(a.get_active());
}

// An actor moves itself with the engine's arithmetic: a plain sprite that the
// engine moves with the same velocity lands on the same place, to the bit,
// within the speed limit and beyond it.
TEST_F(Entity, AnActorMovesExactlyAsTheEngineMovesASprite) {
  makeArmies();
  Agent& a = spawn(*enemy, 0, 0);
  a.setHitbox(10, 20);
  frame();
  // The last case is beyond the speed limit: 200 * 60 = 12000 pixels per second against 10000.
  struct {
    double x, y, vx, vy;
  } cases[] = {{0.1, -7.3, 1.0 / 3, 2.7}, {-250.25, 400.5, -3.3, 0.7}, {3, 4, 200, -180.7}};
  for (auto c : cases) {
    a.position.setCartesian(c.x, c.y);
    a.motionVelocity.setCartesian(c.vx, c.vy);
    a.update(Field::STEP);
    gx::GxSprite s;
    // The same box for both: the actor's position is its centre, the sprite's its upper left
    // corner.
    s.setPosition(c.x - a.halfWidth, c.y - a.halfHeight);
    s.velocity->set(c.vx * 60, c.vy * 60);
    s.update(Field::STEP);
    // Compared exactly, since a different order of operations could already change the last bit.
    EXPECT_EQ(a.get_x(), s.get_x()) << c.vx;
    EXPECT_EQ(a.get_y(), s.get_y()) << c.vy;
    EXPECT_EQ(a.last->get_x(), s.last->get_x()) << "collisions sweep the box from where it started";
    EXPECT_EQ(a.last->get_y(), s.last->get_y());
    EXPECT_EQ(a.position.get_x(), s.get_x() + a.halfWidth);
    EXPECT_EQ(a.position.get_y(), s.get_y() + a.halfHeight);
    EXPECT_EQ(a.motionVelocity.get_x(), s.velocity->get_x() / 60);
    EXPECT_EQ(a.motionVelocity.get_y(), s.velocity->get_y() / 60);
    EXPECT_EQ(a.velocity->get_x(), s.velocity->get_x()) << "the engine velocity is the move's";
    EXPECT_EQ(a.velocity->get_y(), s.velocity->get_y());
  }
}

TEST_F(Entity, UpdatePlacesTheSpriteAndWritesTheMotionBack) {
  makeArmies();
  Agent& a = spawn(*enemy, 0, 0);
  a.setHitbox(10, 20);
  frame();
  // The update has to work out the cartesian form before it can move the actor.
  a.position.setPolar(10, 0);  // (10, 0), polar form only
  a.motionVelocity.setCartesian(3, -1);
  a.update(Field::STEP);
  // The centre goes from (10, 0) to (13, -1); less the half sizes 5 and 10, the corner is at (8,
  // -11).
  EXPECT_NEAR(a.get_x(), 10 + 3 - 5, 1e-9);
  EXPECT_NEAR(a.get_y(), -1 - 10, 1e-9);
  EXPECT_NEAR(a.position.get_x(), 13, 1e-9);
  EXPECT_NEAR(a.position.get_y(), -1, 1e-9);
  // Writing the position back as x and y leaves its polar form out of date.
  EXPECT_FALSE(a.position.lengthUpdated());
  EXPECT_NEAR(a.motionVelocity.get_x(), 3, 1e-9);
  // The engine limits a speed beyond 10000 pixels per second.
  a.motionVelocity.setCartesian(500, 0);
  // 500 * 60 = 30000 is cut to 10000 per second, about 166.7 per frame.
  a.update(Field::STEP);
  EXPECT_NEAR(a.motionVelocity.get_x(), 10000.0 / 60, 1e-6);
}

// The move writes the velocity back in cartesian form every time, also when its
// numbers come back as they were: a velocity a pattern set in polar form is read
// afterwards from the move's numbers, its polar form worked out again.
TEST_F(Entity, TheMoveWritesTheVelocityBackInCartesianFormEveryTime) {
  makeArmies();
  Agent& a = spawn(*enemy, 0, 0);
  frame();
  struct Case {
    double length, angle;
  } cases[] = {{2, 0.5}, {3.7, -2.2}, {400, 0} /* 24,000 pixels per second: limited */};
  for (const Case& c : cases) {
    a.position.setCartesian(0, 0);
    a.motionVelocity.setPolar(c.length, c.angle);
    // Taken from the vector's own conversion, so that actor and sprite start from the same bits.
    const double x = a.motionVelocity.get_x() * 60, y = a.motionVelocity.get_y() * 60;
    gx::GxSprite s;
    s.velocity->set(x, y);
    s.update(Field::STEP);
    a.update(Field::STEP);
    // Checked before get_angle below, which works the angle out again.
    EXPECT_FALSE(a.motionVelocity.lengthUpdated() || a.motionVelocity.angleUpdated()) << c.angle;
    EXPECT_EQ(a.motionVelocity.get_x(), s.velocity->get_x() / 60) << c.angle;
    EXPECT_EQ(a.motionVelocity.get_y(), s.velocity->get_y() / 60) << c.angle;
    EXPECT_EQ(a.motionVelocity.get_angle(), bloc::angleOf(s.velocity->get_x() / 60, s.velocity->get_y() / 60));
    EXPECT_EQ(a.velocity->get_x(), s.velocity->get_x()) << c.angle;
    EXPECT_EQ(a.velocity->get_y(), s.velocity->get_y()) << c.angle;
  }
}

TEST_F(Entity, TheGraphicShowsOneFramePerDegreeOverAHalfTurn) {
  // A cache of the test's own keeps its graphic out of the shared one. The agent lives in an inner
  // block, so it is gone before the cache is emptied and the previous one put back.
  gx::graphics::BitmapFrontEnd cache;
  auto* previous = gx::graphics::BitmapFrontEnd::setCurrent(&cache);
  {
    Agent a;
    // 360 pixels cut into frames 2 wide give 180, one for each degree of a half turn.
    a.loadGraphic(std::make_shared<scene::display::BitmapData>(360, 2, true, 0xFFFFFFFF), true, 2, 2);
    ASSERT_EQ(a.numFrames, 180);
    // The frame is the angle plus 90 degrees, modulo 180 and rounded down: 180 degrees gives 270,
    // so 90; -135 gives -45, so 135; -89.5 gives 0.5, so 0.
    struct {
      double angle;
      int frame;
    } cases[] = {{-M_PI / 2, 0}, {M_PI / 2, 0},        {0, 90},
                 {M_PI, 90},     {-3 * M_PI / 4, 135}, {-M_PI / 2 + 0.5 * M_PI / 180, 0}};
    for (auto c : cases) {
      a.setRotationAngle(c.angle);
      a.applyRotationToGraphics();
      EXPECT_EQ(a.animation->get_frameIndex(), c.frame) << c.angle;
    }
    a.resetContents();
    a.applyRotationToGraphics();
    EXPECT_EQ(a.animation->get_frameIndex(), 0);
  }
  cache.reset();
  gx::graphics::BitmapFrontEnd::setCurrent(previous);
}

TEST_F(Entity, ANewActorIsOutOfPlay) {
  Agent a;
  EXPECT_FALSE(a.get_exists());
  EXPECT_FALSE(a.get_alive());
  EXPECT_FALSE(a.get_active());
  EXPECT_FALSE(a.get_visible());
  EXPECT_DOUBLE_EQ(a.get_x(), ActorSprite::PARKING);
  EXPECT_DOUBLE_EQ(a.get_y(), ActorSprite::PARKING);
  // Both actors exist during the comparison, so their keys must differ.
  EXPECT_NE(a.key, Agent().key);
  BossSprite boss;
  EXPECT_TRUE(boss.isBoss);
  // The damage goes through, 1 - 5 = -4, yet no kill is reported: ending a boss is left to its
  // behaviour.
  EXPECT_FALSE(boss.receiveDamage(5));
  EXPECT_DOUBLE_EQ(boss.health, -4);
}

}  // namespace
