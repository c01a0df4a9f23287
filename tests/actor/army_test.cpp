/*
 * Checks how two armies run their actors frame by frame: births and deaths, pools, commands, bound
 * shots, collisions, breaking and sub-threads. A test makes the armies, spawns actors with
 * patterns, advances frames and then reads the actors or the event log. Timing matters throughout:
 * a spawned actor is born at the end of its first frame, so its pattern first acts in frame 2, and
 * the frame numbers in the expected logs follow from that. Collision rules are tested both by
 * calling the handler directly and through the overlap tests of whole frames.
 */
#include <gtest/gtest.h>

#include "actor/behavior/Behaviors.h"
#include "field_support.h"

namespace {

using namespace fieldtest;

// Adds an event log stamped with frame numbers. Only play advances frameNumber; a test that calls
// frame directly gets no useful numbers in its log.
class Armies : public Field {
 protected:
  // Logs "frame: army event" for every event raised.
  void logEvents(std::initializer_list<const char*> names) {
    for (const char* name : names)
      events.eventMap[name] = [this](const std::string& event, const std::vector<std::string>&, ActorArmy& army) {
        log.push_back(std::to_string(frameNumber) + ": " + (&army == player.get() ? "player " : "enemy ") + event);
      };
  }
  void play(int frames) {
    for (int i = 0; i < frames; ++i) {
      // Counted before the frame runs, so events of the first frame carry the number 1.
      ++frameNumber;
      frame();
    }
  }
  int frameNumber = 0;
};

// Follows one shot from its birth, where it stands at the firer's position with a frame count of
// 0, through its first two moves.
TEST_F(Armies, AFiredActorIsBornAtTheEndOfTheFrameAndMovesFromTheNext) {
  buildPatterns(R"(
patterns:
  shooter:
    - shot_velocity: [set, 2, 180]
    - fire:
    - wait: 5
)");
  makeArmies();
  spawn(*enemy, 10, 20, pattern("shooter"));
  frame();  // the agent's birth
  EXPECT_EQ(living(enemy->bullets), 0);
  frame();  // the agent fires
  Bullet* shot = enemy->bullets.members[0];
  ASSERT_TRUE(shot->get_exists());
  EXPECT_TRUE(shot->get_active());
  EXPECT_TRUE(shot->get_visible());
  EXPECT_EQ(shot->properFrameCount, 0);
  EXPECT_DOUBLE_EQ(shot->position.get_x(), 10);
  EXPECT_DOUBLE_EQ(shot->position.get_y(), 20);
  frame();  // first move and first step: the displacement counts from position - velocity
  EXPECT_EQ(shot->properFrameCount, 1);
  EXPECT_NEAR(shot->position.get_y(), 22, 1e-9);
  // The shot starts at y = 20 with a velocity of 2, so its previous position is 18. The first move
  // to 22 gives a displacement of 4, and from the next frame on it is the plain 2.
  EXPECT_NEAR(shot->displacement.get_length(), 4, 1e-9);
  frame();
  EXPECT_NEAR(shot->displacement.get_length(), 2, 1e-9);
}

TEST_F(Armies, AVanishedActorStepsToTheEndOfItsFrameAndIsGoneBeforeTheNext) {
  buildPatterns(R"(
patterns:
  leaver: [{event: here}, {vanish: }, {event: still}]
)");
  makeArmies();
  logEvents({"here", "still"});
  Agent& a = spawn(*enemy, 0, 0, pattern("leaver"));
  play(1);
  EXPECT_TRUE(a.get_exists());
  play(1);
  // The event after vanish is still raised in frame 2: vanishing does not cut the pattern short
  // within its frame.
  EXPECT_EQ(log, (std::vector<std::string>{"2: enemy here", "2: enemy still"}));
  EXPECT_FALSE(a.get_exists());
  EXPECT_FALSE(a.get_visible());
  // An actor out of play is moved to the parking position, so its old place on the field is not
  // kept.
  EXPECT_DOUBLE_EQ(a.get_x(), ActorSprite::PARKING);
}

TEST_F(Armies, CommandsReachTheWholeSideTheNextFrameAndNotTheOpponent) {
  buildPatterns(R"(
patterns:
  sender: [{wait: 1}, {command: go}]
  listener:
    - loop:
        count: 4
        pattern: [{if: {command: go, then: [{event: got}], else: [{event: missed}]}}, {wait: 1}]
)");
  makeArmies();
  logEvents({"got", "missed"});
  spawn(*enemy, 0, 0, pattern("sender"));
  spawn(*enemy, 0, 0, pattern("listener"));
  spawn(*player, 0, 0, pattern("listener"));
  play(4);
  // The sender waits in frame 2 and commands in frame 3, so the enemy listener sees it in frame 4.
  // The player's listener runs the same pattern and misses it each time, because commands stay
  // within a side.
  EXPECT_EQ(log, (std::vector<std::string>{"2: player missed", "2: enemy missed", "3: player missed", "3: enemy missed",
                                           "4: player missed", "4: enemy got"}));
}

TEST_F(Armies, ABoundShotFollowsItsFirerUntilTheFirerDies) {
  buildPatterns(R"(
patterns:
  carrier:
    - velocity: [set, 3, 90]
    - shot_position: [set, 10, 180]
    - fire: {bind: true}
    - wait: 3
    - vanish:
)");
  makeArmies();
  Agent& a = spawn(*enemy, 0, 0, pattern("carrier"));
  frame(2);  // born, then fires while moving right by 3 per frame
  Bullet* shot = enemy->bullets.members[0];
  ASSERT_TRUE(shot->_isBinded);
  EXPECT_EQ(shot->_positionBindingReferenceActor, &a);
  frame(2);
  bloc::Vector abs;
  shot->position.getAbsolute(abs);
  // The carrier moves 3 to the right each frame and the bound shot keeps its offset of 10 at 180
  // degrees, which is (0, 10).
  EXPECT_NEAR(abs.get_x(), a.position.get_x(), 1e-9);
  EXPECT_NEAR(abs.get_y(), a.position.get_y() + 10, 1e-9);
  frame(2);  // the carrier vanishes
  ASSERT_FALSE(a.get_exists());
  EXPECT_FALSE(shot->_isBinded);
  // When the carrier dies, the shot's position turns from an offset into a field position, so it
  // no longer depends on the dead actor.
  EXPECT_FALSE(shot->position.isRelative());
  double x = shot->position.get_x();
  frame();
  EXPECT_NEAR(shot->position.get_x(), x, 1e-9) << "an unbound shot keeps its own (zero) velocity";
  EXPECT_TRUE(shot->get_exists());
}

TEST_F(Armies, CategoryChoosesThePool) {
  buildPatterns(R"(
patterns:
  mixed: [{fire: {category: agent}}, {fire: {category: default}}, {fire: {category: ''}}, {fire: }]
)");
  makeArmies();
  spawn(*enemy, 0, 0, pattern("mixed"));
  frame(2);
  // The two agents are the spawned one and the one fired with category agent. The default, empty
  // and absent categories all take a bullet.
  EXPECT_EQ(living(enemy->agents), 2);
  EXPECT_EQ(living(enemy->bullets), 3);
}

TEST_F(Armies, ADryPoolFiresNothingMoreAndRefillsAsShotsDie) {
  buildPatterns(R"(
patterns:
  spray:
    - endless: [{loop: {count: 20, pattern: [{fire: }]}}, {wait: 1}]
  short: [{wait: 1}, {vanish: }]
)");
  // The bullet pool holds 16, fewer than the 20 shots the pattern asks for each turn, so it runs
  // dry within one turn.
  makeArmies(8, 4, 16);
  spawn(*enemy, 0, 0, pattern("spray"));
  frame(2);
  EXPECT_EQ(living(enemy->bullets), 16);
  // A request to a dry pool is answered with the shared dummy bullet, not null. It must stay out
  // of play and belong to no army, whatever the pattern does with it.
  EXPECT_FALSE(ActorArmy::dummyBullet().get_exists());
  EXPECT_EQ(ActorArmy::dummyBullet().army, nullptr);
  EXPECT_EQ(observer.pendingBirths(), 0u);
  // One shot leaves: the next request gets the freed slot back.
  Bullet* fifth = enemy->bullets.members[4];
  observer.enqueueDeath(*fifth);
  // Updates only the observer, which carries out the death without running a frame. A whole frame
  // would let the spraying actor take the freed slot first.
  observer.update(0);
  EXPECT_EQ(enemy->newBullet(), fifth);
  EXPECT_EQ(enemy->newBullet(), &ActorArmy::dummyBullet());
  frame(10);
  EXPECT_EQ(living(enemy->bullets), 16);
}

// newBullet leaves the birth for the end of the frame. Killing the side in between must cancel it,
// or the bullet would appear after the army was cleared.
TEST_F(Armies, AMemberLeavingPlayBeforeItsBirthIsNotBorn) {
  makeArmies();
  Bullet* b = enemy->newBullet();
  enemy->killAll();
  frame();
  EXPECT_FALSE(b->get_exists());
  EXPECT_FALSE(b->get_active());
  EXPECT_FALSE(b->get_visible());
}

// One row: the bullet and target as set up, how often the pair is reported, and the health and
// kills that must follow.
struct HitCase {
  const char* name;
  bool hidden;
  double agentHealth;
  int reports;  // times the overlap reports the pair in one frame
  double healthAfter;
  int kills;
};

class Hits : public Armies, public ::testing::WithParamInterface<HitCase> {};

// Calls the collision handler directly, without running frames, so the number of reports of a pair
// is exact.
TEST_P(Hits, DamageBothWays) {
  const HitCase& c = GetParam();
  makeArmies();
  Agent& target = spawn(*enemy, 0, 0);
  target.setMaxHealth(c.agentHealth)->setAttack(1);
  // Health is filled up to the maximum, so the maximum has to be set first.
  target.heal();
  Bullet* shot = player->newBullet();
  shot->isHidden = c.hidden;
  int killed = 0;
  player->onKilledOpponentAgent = [&](ActorSprite& b, Agent& a) {
    EXPECT_EQ(&b, shot);
    EXPECT_EQ(&a, &target);
    ++killed;
  };
  for (int i = 0; i < c.reports; ++i) player->onCollideBulletWithOpponentAgent(*shot, target);
  EXPECT_DOUBLE_EQ(target.health, c.healthAfter) << c.name;
  EXPECT_EQ(player->killsCount, c.kills) << c.name;
  EXPECT_EQ(killed, c.kills) << c.name;
  // A visible shot is marked to explode by its first hit. In the row with two reports the second
  // then does nothing and health goes from 3 to 2, not 1. A hidden shot neither hurts nor
  // explodes.
  EXPECT_EQ(shot->isToExplode, !c.hidden) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, Hits,
                         ::testing::Values(HitCase{"one hit kills", false, 1, 1, 0, 1},
                                           HitCase{"tough agent", false, 3, 1, 2, 0},
                                           HitCase{"pair reported twice hits once", false, 3, 2, 2, 0},
                                           HitCase{"hidden bullet", true, 1, 1, 1, 0}));

TEST_F(Armies, OverlapTestsHitAgentsAndBossesOnTheirTurns) {
  buildPatterns("patterns: {}\n");
  makeArmies();
  enemy->reduceCollisionDetectionFrequency = true;
  PlayerAgent& ship = spawn<PlayerAgent>(*player, 0, 100);
  auto boss = std::make_unique<BossSprite>();
  boss->setHitbox(40, 40);
  // Taken before the move, since the army owns the boss afterwards and the local unique_ptr is
  // empty.
  BossSprite* b = boss.get();
  enemy->addBoss(std::move(boss));
  b->setMaxHealth(100);
  b->heal();
  // The boss is put into play by hand here: unlike a shot from newBullet, it is not left to a
  // birth at the frame's end.
  b->revive();
  b->set_active(true);
  frame();  // births; the enemy's first update tested (nothing was there)
  RecordingEffect hit(&log, "hit"), strong(&log, "strong");
  Effects::bulletHitEffect = &hit;
  Effects::bulletHitDamageEffect = &strong;
  // A player shot on the boss: damage and the hit effect, every frame.
  for (int i = 0; i < 2; ++i) {
    Bullet* s = player->newBullet();
    s->setAttack(85);
    frame();  // born at the frame's end; overlaps from the next
  }
  // Each shot hits one frame after its birth. The first hits during the loop's second frame, the
  // second only in this one.
  frame();
  // Health goes from 100 to 15 and then to -70, and the boss still exists.
  EXPECT_DOUBLE_EQ(b->health, 100 - 85 - 85);
  EXPECT_TRUE(b->get_exists()) << "a boss never dies of damage";
  EXPECT_EQ(log, (std::vector<std::string>{"strong 0,0", "hit 0,0"}));
  // An enemy shot on the ship only counts on the enemy's testing turns.
  Bullet* e = enemy->newBullet();
  e->position.setCartesian(0, 100);
  frame();  // born
  int lives = ship.lifeStock;
  // The enemy tests on every other update, so two frames hold exactly one testing turn whichever
  // of them it falls on, and the ship loses one life.
  frame();
  frame();
  EXPECT_EQ(ship.lifeStock, lives - 1);
}

// Compares three ways to clear a side: breakBullets ends visible shots, breakAll also takes hidden
// shots and agents, and killAll ends bosses too.
TEST_F(Armies, BreakingEndsShotsButSparesHiddenOnesAndBosses) {
  makeArmies();
  Bullet* plain = enemy->newBullet();
  Bullet* hidden = enemy->newBullet();
  hidden->isHidden = true;
  Agent& a = spawn(*enemy, 0, 0);
  auto made = std::make_unique<BossSprite>();
  BossSprite* boss = made.get();
  enemy->addBoss(std::move(made));
  boss->setMaxHealth(100);
  boss->heal();
  boss->revive();
  boss->set_active(true);
  frame();
  enemy->breakBullets();
  frame();
  EXPECT_FALSE(plain->get_exists());
  EXPECT_TRUE(hidden->get_exists());
  EXPECT_TRUE(a.get_exists());
  EXPECT_EQ(enemy->bulletsBreakingRemainingFrameCount, 3);
  enemy->breakAll();
  frame();
  EXPECT_FALSE(hidden->get_exists());
  EXPECT_FALSE(a.get_exists());
  EXPECT_EQ(enemy->killsCount, 0) << "breaking is no kill";
  EXPECT_EQ(player->killsCount, 0);
  frame(3);  // the rest of the breaking
  EXPECT_TRUE(boss->get_exists());
  EXPECT_DOUBLE_EQ(boss->health, 100);

  // killAll ends every actor of the side at once, the boss too.
  Bullet* late = enemy->newBullet();
  frame();
  // Makes sure there is a living shot for killAll to end.
  ASSERT_TRUE(late->get_exists());
  enemy->killAll();
  EXPECT_FALSE(late->get_exists());
  EXPECT_FALSE(boss->get_exists());
  EXPECT_FALSE(boss->get_alive());
}

TEST_F(Armies, NoticesGoToAPlayStateOnly) {
  makeArmies();
  enemy->sendGameOverNotice();
  enemy->sendClearStageNotice();
  EXPECT_EQ(state.notices, (std::vector<std::string>{"gameOver 2", "clearStage"}));

  // A plain GxState is not a play state, so this army's notices go nowhere and the count stays at
  // the 2 sent above.
  gx::GxState title;
  ActorArmy demo(&title, &observer, &events, 1, 1, agent(), bullet());
  demo.sendGameOverNotice();
  demo.sendClearStageNotice();
  EXPECT_EQ(state.notices.size(), 2u);
}

TEST_F(Armies, SubThreadsRunAfterTheRootCompletes) {
  buildPatterns(R"(
patterns:
  forked:
    - async: [{wait: 3}, {event: slow}]
    - async: [{wait: 1}, {event: quick}]
)");
  makeArmies();
  logEvents({"slow", "quick"});
  Agent& a = spawn(*enemy, 0, 0, pattern("forked"));
  play(5);
  EXPECT_TRUE(a.adapter.hasCompletedPattern);
  // The root only starts the two sub-threads and completes in frame 2. Both first run in that same
  // frame, so waits of 1 and 3 put their events in frames 3 and 5.
  EXPECT_EQ(log, (std::vector<std::string>{"3: enemy quick", "5: enemy slow"}));
}

// A pattern started by a sub-thread during the sub-thread pass first runs in
// the next frame; one the root starts runs in the root's frame.
TEST_F(Armies, ASubThreadStartedByASubThreadWaitsForTheNextFrame) {
  buildPatterns(R"(
patterns:
  nested:
    - async: [{async: [{event: inner}]}, {event: outer}]
)");
  makeArmies();
  logEvents({"inner", "outer"});
  spawn(*enemy, 0, 0, pattern("nested"));
  play(3);
  // The root starts the outer sub-thread in frame 2 and it runs at once; the inner one is started
  // during that pass and so waits for frame 3.
  EXPECT_EQ(log, (std::vector<std::string>{"2: enemy outer", "3: enemy inner"}));
}

// Once the root has finished nothing clears the received commands: the
// sub-threads of a finished root read them, until the actor is reset.
TEST_F(Armies, AFinishedRootKeepsItsCommandsForItsSubThreads) {
  buildPatterns(R"(
patterns:
  sender: [{wait: 1}, {command: go}]
  listener:
    - async:
        - loop:
            count: 4
            pattern: [{if: {command: go, then: [{event: got}], else: [{event: missed}]}}, {wait: 1}]
)");
  makeArmies();
  logEvents({"got", "missed"});
  spawn(*enemy, 0, 0, pattern("sender"));
  Agent& listener = spawn(*enemy, 0, 0, pattern("listener"));
  play(5);
  EXPECT_TRUE(listener.adapter.hasCompletedPattern);
  // The command goes out in frame 3 and arrives in frame 4. The root completed in frame 2, so the
  // command is still held in frame 5 and is seen again.
  EXPECT_EQ(log, (std::vector<std::string>{"2: enemy missed", "3: enemy missed", "4: enemy got", "5: enemy got"}));
  listener.resetContents();
  EXPECT_FALSE(listener.adapter.hasReceivedCommand("go"));
}

}  // namespace

namespace {

using namespace fieldtest;

class StopPatterns : public Field {};

// Stopping ends the pattern during its long wait without running the steps left, so vanish never
// happens and the actor lives on. Its velocity of 2 per frame is kept.
TEST_F(StopPatterns, StoppedActorsKeepMovingAndCompleteTheirPatterns) {
  buildPatterns("patterns: {p: [{velocity: [set, 2, 90]}, {wait: 100}, {vanish: }]}\n");
  makeArmies();
  Agent& a = spawn(*enemy, 0, 0, pattern("p"));
  frame(3);
  enemy->stopBlocPatterns();
  frame();
  EXPECT_TRUE(a.adapter.hasCompletedPattern);
  double x = a.position.get_x();
  frame();
  EXPECT_NEAR(a.position.get_x(), x + 2, 1e-9);
  EXPECT_TRUE(a.get_exists());
}

}  // namespace
