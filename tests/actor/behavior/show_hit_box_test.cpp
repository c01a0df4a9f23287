/*
 * Steps the hit box image of the player's ship by calling ShowHitBox's run with braking on or off.
 * Each call moves the fade level by one between 0 and 10, and the level sets the alpha of both
 * image and ship. The image's own update then follows the ship's visibility, and its draw follows
 * the ship's position.
 */
#include "actor/behavior/ShowHitBox.h"

#include <gtest/gtest.h>

#include "../field_support.h"
#include "actor/UserInputState.h"

namespace {

using namespace fieldtest;
using namespace actor::behavior;

class HitBox : public Field {
 protected:
  void SetUp() override {
    Field::SetUp();
    makeArmies();
    ship = &spawn<PlayerAgent>(*player, 0, 0);
    show = std::make_unique<ShowHitBox>(state, input);
    frame();
  }
  // The behaviour's step, then the levels it left.
  std::string steps(std::initializer_list<bool> braking) {
    std::string levels;
    for (bool b : braking) {
      input.isBraking = b;
      show->run(*ship);
      // Level, then v for visible or h for hidden, so a whole fade compares as one string.
      levels += std::to_string(show->fadeLevel) + (show->hitBoxSprite->get_visible() ? "v " : "h ");
    }
    return levels;
  }

  // Declared before the behaviour that reads it, so it is destroyed after it.
  UserInputState input;
  PlayerAgent* ship = nullptr;
  std::unique_ptr<ShowHitBox> show;
};

TEST_F(HitBox, FadesInOverTenFramesWhileBraking) {
  EXPECT_EQ(state.members.back(), show->hitBoxSprite) << "a member of the state";
  EXPECT_FALSE(show->hitBoxSprite->get_visible());
  // Two steps more than the fade needs, to show that the level stops at 10.
  std::initializer_list<bool> twelve = {true, true, true, true, true, true, true, true, true, true, true, true};
  steps(twelve);
  EXPECT_EQ(show->fadeLevel, 10);
  EXPECT_DOUBLE_EQ(show->hitBoxSprite->get_alpha(), 1);
  EXPECT_DOUBLE_EQ(ship->get_alpha(), 1 - 0.7);
}

TEST_F(HitBox, FadesOutAndHidesAtZero) {
  // The third step without braking reaches 0 and hides the image; the fourth must not go below.
  EXPECT_EQ(steps({true, true, true, false, false, false, false}), "1v 2v 3v 2v 1v 0h 0h ");
  EXPECT_DOUBLE_EQ(ship->get_alpha(), 1);
}

// The image is placed when drawn, after every update of the frame: its centre
// on the centre of the ship's hit box, wherever the ship went.
TEST_F(HitBox, IsDrawnCentredOnTheShip) {
  steps({true});
  gx::GxSprite* box = show->hitBoxSprite;
  show->hitBoxSprite->setHitbox(6, 10);  // whether or not the image is among this test's assets
  ship->setCenterPosition(120, -40);
  show->hitBoxSprite->update(Field::STEP);
  box->draw();
  EXPECT_DOUBLE_EQ(box->get_x() + show->hitBoxSprite->halfWidth, 120);
  EXPECT_DOUBLE_EQ(box->get_y() + show->hitBoxSprite->halfHeight, -40);
  // Moved again with no update in between, so only draw can have placed the image.
  ship->setCenterPosition(-7.5, 33);
  box->draw();
  EXPECT_DOUBLE_EQ(box->get_x() + show->hitBoxSprite->halfWidth, -7.5);
  EXPECT_DOUBLE_EQ(box->get_y() + show->hitBoxSprite->halfHeight, 33);
}

TEST_F(HitBox, NeverBrakingNeverShows) {
  EXPECT_EQ(steps({false, false}), "0h 0h ");
  EXPECT_DOUBLE_EQ(ship->get_alpha(), 1);
}

TEST_F(HitBox, FollowsTheShipsVisibility) {
  steps({true, true});
  ship->set_visible(false);
  show->hitBoxSprite->update(Field::STEP);
  EXPECT_FALSE(show->hitBoxSprite->get_visible());
  // Run shows the image even though the ship is still hidden; the next update would hide it again.
  steps({true});
  EXPECT_TRUE(show->hitBoxSprite->get_visible()) << "braking shows it again";
  steps({false});
  show->hitBoxSprite->update(Field::STEP);
  EXPECT_FALSE(show->hitBoxSprite->get_visible()) << "fading out, the hidden ship hides it";
}

}  // namespace
