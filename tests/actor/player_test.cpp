/*
 * Follows the player's ship through hits, spare lives, invincibility, lives earned by kills, and
 * firing by command. The Player fixture places one living ship at the origin, lets its effects
 * write to a shared log and counts its onDied calls. Tests set the stock or the army's kill count,
 * call receiveDamage or extend, and read the results. Those two calls change the stock at once,
 * while the removal of a dead ship and the trade of kills for lives wait for a frame.
 */
#include <gtest/gtest.h>

#include <memory>

#include "actor/UserInputState.h"
#include "actor/behavior/Behaviors.h"
#include "field_support.h"
#include "gx/GxObject.h"

namespace {

using namespace fieldtest;

class Player : public Field {
 protected:
  void SetUp() override {
    Field::SetUp();
    // A lost effect is chosen by the lives left and an extend effect by the new stock minus one: 3
    // to 2 plays lost2, and 3 to 5 plays extend4. Effects keeps raw pointers, which the base
    // TearDown clears while these objects still exist.
    for (int i = 0; i < 5; ++i) {
      lost.push_back(std::make_unique<RecordingEffect>(&log, "lost" + std::to_string(i)));
      extended.push_back(std::make_unique<RecordingEffect>(&log, "extend" + std::to_string(i)));
      Effects::playerLostEffects[i] = lost.back().get();
      Effects::playerExtendEffects[i] = extended.back().get();
    }
    // The same recorder also serves as the ship's explosion below, so "damage" in the log can come
    // from either.
    Effects::playerDamageEffect = &damage;
    makeArmies();
    ship = &spawn<PlayerAgent>(*player, 0, 0);
    ship->onDied = [this] { ++deaths; };
    ship->setExplosionEffect(&damage);
    // Applies the ship's birth, so every test starts with a ship already in play.
    frame();
  }

  std::vector<std::unique_ptr<RecordingEffect>> lost, extended;
  RecordingEffect damage{&log, "damage"};
  PlayerAgent* ship = nullptr;
  int deaths = 0;
};

TEST_F(Player, ThreeSpareLivesThenTheFourthHitEndsTheGame) {
  EXPECT_EQ(ship->lifeStock, 3);
  for (int expected : {2, 1, 0}) {
    EXPECT_FALSE(ship->receiveDamage(1));
    EXPECT_EQ(ship->lifeStock, expected);
    EXPECT_EQ(ship->get_allowCollisions(), gx::GxObject::NONE);
    EXPECT_EQ(enemy->bulletsBreakingRemainingFrameCount, ActorArmy::BREAKING_FRAMES);
    // Exactly this many frames must pass before collisions return; a hit any sooner would be
    // ignored and the next round would find the stock unchanged.
    frame(PlayerAgent::INVINCIBILITY_FRAMES);
    EXPECT_EQ(ship->get_allowCollisions(), gx::GxObject::ANY);
  }
  EXPECT_EQ(
      log, (std::vector<std::string>{"lost2 0,0", "damage 0,0", "lost1 0,0", "damage 0,0", "lost0 0,0", "damage 0,0"}));
  EXPECT_EQ(lost[0]->kills, 3) << "every hit ends the life effects";
  log.clear();
  EXPECT_TRUE(ship->receiveDamage(1));
  // A stock of 0 is still a ship in play; -1 marks one that is gone.
  EXPECT_EQ(ship->lifeStock, -1);
  EXPECT_EQ(deaths, 4);
  EXPECT_EQ(state.notices, (std::vector<std::string>{"gameOver 2"}));
  EXPECT_EQ(ship->remainingInvincibilityFrameCount, 0);
  frame();
  EXPECT_FALSE(ship->get_exists());
  EXPECT_EQ(log, (std::vector<std::string>{"damage 0,0"})) << "the ship's explosion only";
}

TEST_F(Player, TwoHitsInOneFrameCostOneLife) {
  EXPECT_FALSE(ship->receiveDamage(1));
  // The first hit has already made the ship invincible, so the second costs nothing even before a
  // frame has run.
  EXPECT_FALSE(ship->receiveDamage(1));
  EXPECT_EQ(ship->lifeStock, 2);
  EXPECT_EQ(deaths, 1);
}

TEST_F(Player, TheLastHitTwiceInOneFrameGivesOneGameOver) {
  ship->lifeStock = 0;
  EXPECT_TRUE(ship->receiveDamage(1));
  // A ship already at -1 refuses the hit, which keeps the game over notice and the queued death
  // single.
  EXPECT_FALSE(ship->receiveDamage(1));
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(state.notices.size(), 1u);
  EXPECT_EQ(observer.pendingDeaths(), 1u);
}

TEST_F(Player, TheShipBlinksWhileInvincible) {
  ship->receiveDamage(1);
  std::string shown;
  for (int i = 0; i < 8; ++i) {
    frame();
    shown += ship->get_visible() ? '1' : '0';
  }
  // Two frames hidden, then two shown, repeating every four frames from the hit on.
  EXPECT_EQ(shown, "00110011");
  // Takes off the eight frames already run, so this ends just as the invincibility does.
  frame(PlayerAgent::INVINCIBILITY_FRAMES - 8);
  EXPECT_TRUE(ship->get_visible());
  EXPECT_EQ(ship->remainingInvincibilityFrameCount, 0);
}

// One row of the table: the stock and kills before, the frames to run, and both values after.
struct KillsCase {
  const char* name;
  int lives;
  int kills;
  int frames;
  int livesAfter;
  int killsAfter;
};

class Extends : public Player, public ::testing::WithParamInterface<KillsCase> {};

TEST_P(Extends, ThirtyKillsEarnALife) {
  const KillsCase& c = GetParam();
  ship->lifeStock = c.lives;
  player->killsCount = c.kills;
  // Each frame trades at most 30 kills for one life: 65 kills become 35 after one frame and 5
  // after two. At five lives the 30 are spent with nothing gained.
  frame(c.frames);
  EXPECT_EQ(ship->lifeStock, c.livesAfter) << c.name;
  EXPECT_EQ(player->killsCount, c.killsAfter) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, Extends,
                         ::testing::Values(KillsCase{"thirty", 3, 30, 1, 4, 0},
                                           KillsCase{"twenty-nine", 3, 29, 3, 3, 29},
                                           KillsCase{"one a frame", 3, 65, 1, 4, 35},
                                           KillsCase{"two frames", 3, 65, 2, 5, 5},
                                           KillsCase{"full stock spends kills", 5, 30, 1, 5, 0}));

TEST_F(Player, AnExtraLifeShowsItsEffectAndAFullHitRestartsTheCount) {
  ship->extend(2);
  EXPECT_EQ(ship->lifeStock, 5);
  EXPECT_EQ(log, (std::vector<std::string>{"extend4 0,0"}));
  player->killsCount = 20;
  ship->receiveDamage(1);
  EXPECT_EQ(player->killsCount, 0) << "5 to 4 restarts the count";
  // Waits out the invincibility; otherwise the second hit would be ignored and the count kept for
  // the wrong reason.
  frame(PlayerAgent::INVINCIBILITY_FRAMES);
  player->killsCount = 20;
  ship->receiveDamage(1);
  EXPECT_EQ(player->killsCount, 20) << "4 to 3 keeps it";
}

TEST_F(Player, AShipThatIsGoneGetsNoExtraLife) {
  ship->lifeStock = 0;
  ship->receiveDamage(1);
  log.clear();
  ship->extend(2);
  EXPECT_EQ(ship->lifeStock, -1);
  EXPECT_TRUE(log.empty());
  // Asks again after the death is applied, since the ship must refuse a life both while queued and
  // once removed.
  frame();
  ship->extend(1);
  EXPECT_EQ(ship->lifeStock, -1);
}

TEST_F(Player, AnEndlessShipStartsFullAndEarnsNothing) {
  ship->extendable = false;
  ship->initialLifeStock = 5;
  ship->resetContents();
  // Lowered from full so that there is room for a life; the 30 kills must then stay unspent.
  ship->lifeStock = 3;
  player->killsCount = 30;
  frame();
  EXPECT_EQ(ship->lifeStock, 3);
  EXPECT_EQ(player->killsCount, 30);
}

}  // namespace

namespace {

using namespace fieldtest;

class PlayerShip : public Field {};

TEST_F(PlayerShip, AStockAboveTheMaximumTakesHitsWithoutALostLifeEffect) {
  makeArmies();
  PlayerAgent& ship = spawn<PlayerAgent>(*player, 0, 0);
  // Eight is above the five lives at which kills stop adding any, so the hit leaves a stock beyond
  // the lost effects the Player fixture fills, 0 to 4. It must still cost one life.
  ship.initialLifeStock = 8;
  ship.resetContents();
  EXPECT_FALSE(ship.receiveDamage(1));
  EXPECT_EQ(ship.lifeStock, 7);
}

TEST_F(PlayerShip, TheShipsPatternSeesItsFireCommandInTheSameStep) {
  buildPatterns(R"(
patterns:
  player:
    - endless:
        - if: {command: fire, then: [{shot_velocity: [set, 20, 0]}, {fire: }]}
        - if: {command: fire_focused, then: [{fire: {category: agent}}]}
        - wait: 1
)");
  makeArmies();
  actor::UserInputState input;
  PlayerAgent& ship = spawn<PlayerAgent>(*player, 0, 300, pattern("player"));
  ship.addBehavior(std::make_shared<actor::behavior::ManualShot>(input));
  frame();  // birth
  input.isShooting = true;
  // A single frame: if the pattern saw the command one step late, the count would still be 0.
  frame();
  EXPECT_EQ(living(player->bullets), 1);
  // Braking while shooting must send fire_focused in place of fire, so the bullet count stays at
  // 1.
  input.isBraking = true;
  frame();
  EXPECT_EQ(living(player->bullets), 1) << "focused fire only";
  input.isShooting = false;
  frame(3);
  EXPECT_EQ(living(player->bullets), 1);
  EXPECT_EQ(living(enemy->bullets), 0);
}

}  // namespace
