/*
 * Runs single behaviours on actors of a small field and reads the effect from the actor, its
 * adapter or the observer's queue of deaths. The tests set input, frame count or position by hand
 * and call run directly. Deaths are queued first and carried out by frame(), so a test either
 * counts the queue or steps a frame to see a death take hold.
 */
#include "actor/behavior/Behaviors.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../field_support.h"
#include "actor/UserInputState.h"
#include "bloc/Utility.h"

namespace {

using namespace fieldtest;
using namespace actor::behavior;

constexpr double DEG = bloc::Utility::TO_RADIANS;

class Behaviours : public Field {
 protected:
  void SetUp() override {
    Field::SetUp();
    makeArmies();
  }
};

TEST_F(Behaviours, TargetingTakesTheFirstLivingAgentAndKeepsIt) {
  Agent& hunter = spawn(*player, 0, 0);
  SetAnyAsTarget target;
  target.run(hunter);
  EXPECT_FALSE(hunter.adapter.hasTarget) << "no living agent yet";
  // The boss is revived before it joins, so it is passed over for being a boss and not for being
  // dead.
  auto boss = std::make_unique<BossSprite>();
  boss->revive();
  enemy->addBoss(std::move(boss));
  target.run(hunter);
  EXPECT_FALSE(hunter.adapter.hasTarget) << "a boss is never chosen";
  Agent& first = spawn(*enemy, 0, 0);
  Agent& second = spawn(*enemy, 0, 0);
  observer.enqueueDeath(first);
  frame();
  target.run(hunter);
  EXPECT_EQ(&hunter.adapter.target(), &second.adapter);
  Agent& earlier = spawn(*enemy, 0, 0);
  ASSERT_EQ(&earlier, &first) << "the freed slot comes first";
  target.run(hunter);
  EXPECT_EQ(&hunter.adapter.target(), &second.adapter) << "kept while it lives";
  observer.enqueueDeath(second);
  frame();
  EXPECT_FALSE(hunter.adapter.hasTarget);
  target.run(hunter);
  EXPECT_EQ(&hunter.adapter.target(), &earlier.adapter);
}

TEST_F(Behaviours, RotationsFollowVelocityMoveAndDistance) {
  Agent& a = spawn(*enemy, 0, 0);
  a.motionVelocity.setCartesian(0, 0);
  RotateByVelocityDirection().run(a);
  EXPECT_DOUBLE_EQ(a.rotationAngle(), 0) << "a stale zero velocity faces right";
  // A zero length set in polar form still carries its angle, which cartesian (0, 0) can't.
  a.motionVelocity.setPolar(0, 1.25);
  RotateByVelocityDirection().run(a);
  EXPECT_DOUBLE_EQ(a.rotationAngle(), 1.25) << "a stored angle stays";
  a.displacement.setCartesian(0, -3);
  RotateByMoveDirection().run(a);
  EXPECT_NEAR(a.rotationAngle(), -M_PI / 2, 1e-12);

  // The turn is the base plus a share of 15 degrees by distance over 17: 8.5 gives 7.5 + 1 = 8.5
  // degrees, and standing still gives the base 1.
  struct {
    double moved;
    double turn;
  } cases[] = {{17, 16 * DEG}, {8.5, 8.5 * DEG}, {0, 1 * DEG}};
  RotateByMove spin(17, 15 * DEG, 1 * DEG);
  for (auto c : cases) {
    a.setRotationAngle(0);
    a.displacement.setCartesian(c.moved, 0);
    spin.run(a);
    EXPECT_NEAR(a.rotationAngle(), c.turn, 1e-12) << c.moved;
  }
}

// One row of input and expected motion. Both angle and direction are in degrees; angle goes into
// the input unconverted.
struct MoveCase {
  const char* name;
  bool moving;
  double angle;
  bool braking;
  double speed;
  double direction;
};

class Moves : public Behaviours, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Moves, TheHeldDirectionAtTheChosenSpeed) {
  const MoveCase& c = GetParam();
  UserInputState input;
  input.isMoving = c.moving;
  input.movingAngle = c.angle;
  input.isBraking = c.braking;
  Agent& ship = spawn(*player, 0, 0);
  // The row that stands still must keep this heading of 30 degrees at speed 0.
  ship.motionVelocity.setPolar(9, 30 * DEG);
  ManualMove(input, 9, 3, 48).run(ship);
  EXPECT_NEAR(ship.motionVelocity.get_length(), c.speed, 1e-12) << c.name;
  EXPECT_NEAR(ship.motionVelocity.get_angle(), c.direction * DEG, 1e-12) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, Moves,
                         ::testing::Values(MoveCase{"up-left braking", true, -135, true, 3, -135},
                                           MoveCase{"right", true, 0, false, 9, 0},
                                           MoveCase{"down-right", true, 45, false, 9, 45},
                                           MoveCase{"still keeps its heading", false, 0, false, 0, 30}));

TEST_F(Behaviours, MovingKeepsTheShipInsideTheWorld) {
  UserInputState input;
  Agent& ship = spawn(*player, 0, 0);
  ManualMove move(input, 9, 3, 48);
  // The world reaches 320 by 465 from its centre and half of the 48 stays free at the edge: 320 -
  // 24 = 296, 465 - 24 = 441. A coordinate within range, such as the 10, is left alone.
  for (auto [x, y, ex, ey] : {std::array<double, 4>{-400, 0, -296, 0}, {400, 500, 296, 441}, {10, -470, 10, -441}}) {
    ship.position.setCartesian(x, y);
    move.run(ship);
    EXPECT_DOUBLE_EQ(ship.position.get_x(), ex);
    EXPECT_DOUBLE_EQ(ship.position.get_y(), ey);
  }
}

TEST_F(Behaviours, ShootingSendsTheShipItsOwnFireCommand) {
  UserInputState input;
  Agent& ship = spawn(*player, 0, 0);
  Agent& other = spawn(*enemy, 0, 0);
  ManualShot shot(input);
  for (auto [shooting, braking, expected] :
       {std::tuple{true, true, "fire_focused"}, std::tuple{true, false, "fire"}, std::tuple{false, true, ""}}) {
    input.isShooting = shooting;
    input.isBraking = braking;
    // Commands of the round before must go, or the last round would still find a fire command.
    ship.adapter.resetPattern();
    shot.run(ship);
    std::string got = ship.adapter.receivedCommands().empty() ? "" : ship.adapter.receivedCommands().front();
    EXPECT_EQ(got, expected);
    EXPECT_LE(ship.adapter.receivedCommands().size(), 1u);
  }
  EXPECT_TRUE(other.adapter.receivedCommands().empty());
}

TEST_F(Behaviours, FadingOutThenVanishing) {
  Agent& a = spawn(*enemy, 0, 0);
  // Alpha is still 1 at frame 80, then loses 0.125 a frame: 0.875 at 81, 0.125 at 87. At 88
  // nothing would be left, so the death is queued and alpha goes back to 1.
  FadeOut fade(80, 0.125);
  std::vector<double> alphas;
  for (int f = 79; f <= 88; ++f) {
    a.properFrameCount = f;
    fade.run(a);
    alphas.push_back(a.get_alpha());
    if (f < 88) {
      EXPECT_EQ(observer.pendingDeaths(), 0u) << f;
    }
  }
  EXPECT_EQ(alphas, (std::vector<double>{1, 1, 0.875, 0.75, 0.625, 0.5, 0.375, 0.25, 0.125, 1}));
  EXPECT_EQ(observer.pendingDeaths(), 1u);
  EXPECT_FALSE(a.isToExplode);

  Agent& b = spawn(*enemy, 0, 0);
  FadeOut defaults;
  int queuedAt = -1;
  for (int f = 0; f < 80 && queuedAt < 0; ++f) {
    b.properFrameCount = f;
    defaults.run(b);
    // The first actor's death still waits in the queue, so a count of 2 marks the second's.
    if (observer.pendingDeaths() == 2) queuedAt = f;
  }
  EXPECT_EQ(queuedAt, 71);
}

TEST_F(Behaviours, LeavingTheWorldBeyondTheMargins) {
  Bullet* b = enemy->newBullet();
  b->halfFrameWidth = 23;
  b->halfFrameHeight = 23;
  // Only the top margin is 150. The half frame counts too: 465 + 150 + 23 = 638 above, 465 + 50 +
  // 23 = 538 below, 320 + 50 + 23 = 393 at the sides. A bullet exactly on the limit stays.
  DieOutOfWorld die(150, 50, 50, 50);
  struct {
    double x, y;
    bool out;
  } cases[] = {{0, -638, false}, {0, -638.5, true}, {0, 538, false},  {0, 538.5, true},
               {-393, 0, false}, {-393.5, 0, true}, {393.5, 0, true}, {0, 0, false}};
  for (auto c : cases) {
    observer.clearAll();
    b->position.setCartesian(c.x, c.y);
    die.run(*b);
    EXPECT_EQ(observer.pendingDeaths(), c.out ? 1u : 0u) << c.x << "," << c.y;
  }
}

}  // namespace
