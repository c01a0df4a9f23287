/*
 * Checks that an effect sprite is placed when drawn, on the centre of the player's ship, and
 * returns to its last such place once the ship is gone.
 */
#include "actor/ActorEffectSprite.h"

#include <gtest/gtest.h>

#include "field_support.h"

namespace {

using namespace fieldtest;

class EffectSprite : public Field {};

TEST_F(EffectSprite, DrawnOnTheShipAndWhereItLastWasWithoutOne) {
  makeArmies();
  PlayerAgent& ship = spawn<PlayerAgent>(*player, 100, 200);
  frame(2);
  ActorEffectSprite particle(&state);
  particle.set_width(10);
  particle.set_height(6);
  particle.draw();
  EXPECT_DOUBLE_EQ(particle.get_x() + 5, ship.get_x() + ship.get_width() * 0.5);
  EXPECT_DOUBLE_EQ(particle.get_y() + 3, ship.get_y() + ship.get_height() * 0.5);
  double x = particle.get_x();
  double y = particle.get_y();
  // With no life in stock, the next hit takes the ship out of play.
  ship.lifeStock = 0;
  ship.receiveDamage(1);
  frame();
  ASSERT_FALSE(ship.get_exists());
  particle.set_x(x + 50);  // its own motion
  particle.draw();
  EXPECT_DOUBLE_EQ(particle.get_x(), x);
  EXPECT_DOUBLE_EQ(particle.get_y(), y);
}

}  // namespace
