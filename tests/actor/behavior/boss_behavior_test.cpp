/*
 * Plays boss fights through the action queue of BossBehavior and follows them by the boss's
 * health, the ship's lives, the state's notices and a log shared by the effects. A test fills the
 * queue first, then steps the fight with play(), dealing damage between frames. Each action hands
 * over to the next when its steps run out or its health is spent, and the end of the queue removes
 * the boss. A second fixture adds a camera and music to check what the fight does to both.
 */
#include "actor/behavior/BossBehavior.h"

#include <gtest/gtest.h>

#include <memory>

#include "../field_support.h"
#include "gx/GxCamera.h"
#include "gx/GxG.h"
#include "gx/system/GxSound.h"
#include "gx/system/frontEnds/CameraFrontEnd.h"
#include "gx/system/frontEnds/SoundFrontEnd.h"
#include "gx/system/scaleModes/BaseScaleMode.h"
#include "gx/util/GxTimer.h"
#include "gx/util/GxTimerManager.h"
#include "scene/media/AudioDevice.h"
#include "scene/sound_test_support.h"

namespace {

using namespace fieldtest;
using namespace actor::behavior;

class Boss : public Field {
 protected:
  void SetUp() override {
    Field::SetUp();
    // Set before any behaviour exists, because the notice at the end of a fight waits on a timer.
    gx::util::GxTimer::globalManager = &timers;
    Effects::bossDamageEffect = &damage;
    Effects::bossPreAppearanceEffect = &pre;
    Effects::bossPostAppearanceEffect = &post;
    Effects::bossDestructionEffect = &destruction;
    buildPatterns("patterns: {p1: [{wait: 1000}], p2: [{wait: 1000}]}\n");
    makeArmies();
    ship = &spawn<PlayerAgent>(*player, 0, 300);
    auto b = std::make_unique<BossSprite>();
    // The army takes ownership on the next line, so the plain pointer is taken first.
    boss = b.get();
    enemy->addBoss(std::move(b));
    boss->revive();
    boss->set_active(true);
    // Shared with the boss, so that tests can go on filling the queue after it is attached.
    behaviour = std::make_shared<BossBehavior>();
    boss->addBehavior(behaviour);
    enemy->onDefeated = [this] { log.push_back("defeated"); };
  }
  void TearDown() override {
    // The fight's timer leaves its manager before the manager goes.
    boss->clearBehaviors();
    // Drops the fixture's own reference while the global manager is still set.
    behaviour.reset();
    gx::util::GxTimer::globalManager = nullptr;
    Field::TearDown();
  }
  // Frames with the timers counted as the engine does.
  void play(int frames) {
    // Timers count before the frame, so a timer started within a frame gets its first step in the
    // next one.
    for (int i = 0; i < frames; ++i) {
      timers.update(Field::STEP);
      frame();
    }
  }

  gx::util::GxTimerManager timers;
  RecordingEffect damage{&log, "damage"}, pre{&log, "pre"}, post{&log, "post"}, destruction{&log, "destruction"};
  PlayerAgent* ship = nullptr;
  BossSprite* boss = nullptr;
  std::shared_ptr<BossBehavior> behaviour;
};

TEST_F(Boss, BuildersAndTheirDefaults) {
  bool weak = true;
  BulletHellBossAction::weakBossSetting = &weak;
  BulletHellBossAction phase(pattern("p1"), 2000);
  weak = false;
  // The weak setting cuts 2000 to a hundredth, 20, and switching it off afterwards doesn't bring
  // the health back.
  EXPECT_DOUBLE_EQ(phase.health, 20) << "read when built";
  // The setting points at a local variable, and later phases need their full health.
  BulletHellBossAction::weakBossSetting = nullptr;

  behaviour->addDyingAction().addInterval(120, nullptr, 1);
  // A cast to a reference throws on the wrong type, so it also checks the kind of action at this
  // place in the queue.
  auto& dying = dynamic_cast<DyingBossAction&>(*behaviour->actionQueue[0]);
  EXPECT_TRUE(dying.defeated);
  EXPECT_FALSE(dying.zenza);
  EXPECT_EQ(dying.extendValue, 0);
  EXPECT_EQ(dying.duration, 60);
  auto& interval = dynamic_cast<IntervalBossAction&>(*behaviour->actionQueue[1]);
  EXPECT_EQ(interval.pattern, bloc::Utility::NULL_PATTERN);
  EXPECT_FALSE(interval.defeated);
  // The extend comes 30 steps into the interval: 120 - 30 = 90 remaining. An interval of 20 would
  // give -10, so the value is held at 1 and the extend still falls within it.
  EXPECT_EQ(interval.playerExtendRemainingDuration, 90);
  EXPECT_EQ(IntervalBossAction(20, nullptr, 1).playerExtendRemainingDuration, 1);
}

TEST_F(Boss, AFightFromFirstPhaseToTheClearedStage) {
  behaviour->addPattern(pattern("p1"), 10).addInterval(40, nullptr, 1).addNotice().addPattern(pattern("p2"), 5);
  behaviour->addDyingAction();
  play(2);  // births, then the placeholder completes: phase 1
  EXPECT_DOUBLE_EQ(boss->health, 10);
  EXPECT_TRUE(boss->adapter.globalElement().hasPattern);
  // Exactly 0 is enough to end the phase, but the change waits for the boss's next step.
  boss->receiveDamage(10);  // as the player's bullets do before the enemies step
  play(1);
  // The interval gives the boss a health that shots can't realistically use up, so its steps
  // decide when it ends.
  EXPECT_DOUBLE_EQ(boss->maxHealth, 999999999);
  EXPECT_EQ(enemy->spritesBreakingRemainingFrameCount, ActorArmy::BREAKING_FRAMES);
  EXPECT_EQ(log, (std::vector<std::string>{"damage 0,0"}));
  // The interval was entered in the frame just played and counts its steps from the next, so 29
  // leave it one short of the extend.
  play(29);
  EXPECT_EQ(ship->lifeStock, 3);
  play(1);  // the interval's 30th step
  EXPECT_EQ(ship->lifeStock, 4);
  log.clear();
  play(10);  // the 40th step completes the interval: the notice
  EXPECT_EQ(log, (std::vector<std::string>{"pre 0,0"}));
  play(60);  // the notice's last step brings phase 2 at once
  EXPECT_EQ(log, (std::vector<std::string>{"pre 0,0", "post 0,0"}));
  EXPECT_DOUBLE_EQ(boss->health, 5);
  // More damage than health, 5 - 7 = -2, ends a phase just as 0 does.
  boss->receiveDamage(7);
  play(1);
  EXPECT_EQ(log.back(), "defeated");
  // The dying action lasts 60 steps, and the boss is still there after 59.
  play(59);
  EXPECT_TRUE(boss->get_exists());
  play(1);
  EXPECT_EQ(log.back(), "destruction 0,0");
  EXPECT_FALSE(boss->get_exists()) << "killed at the end of that frame";
  EXPECT_TRUE(state.notices.empty());
  play(29);
  EXPECT_TRUE(state.notices.empty());
  // Thirty steps of 1/60 second make the half second; the second frame here leaves room for one
  // step more.
  play(2);
  EXPECT_EQ(state.notices, (std::vector<std::string>{"clearStage"})) << "half a second later";
  // A further second shows that the notice is given once and not repeated.
  play(60);
  EXPECT_EQ(state.notices.size(), 1u);
}

TEST_F(Boss, AnEmptyQueueEndsAtOnceAndOnCompleteReplacesTheNotice) {
  int completed = 0;
  behaviour->onComplete = [&](ActorSprite& b) {
    EXPECT_EQ(&b, boss);
    ++completed;
  };
  play(2);
  EXPECT_FALSE(boss->get_exists());
  // Longer than the half second before the end is reported, so a clearStage notice would have
  // shown by now.
  play(40);
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(state.notices.empty());
}

TEST_F(Boss, ZenzaGivesTwoLivesThirtyStepsIn) {
  // The first argument is defeated, the second zenza: no defeat is reported, but the ship gets its
  // lives.
  behaviour->addDyingAction(false, true);
  play(1);  // the boss steps from the first frame: the dying action starts
  EXPECT_EQ(log, (std::vector<std::string>{"damage 0,0"})) << "not defeated";
  play(29);
  EXPECT_EQ(ship->lifeStock, 3);
  play(1);
  EXPECT_EQ(ship->lifeStock, 5);
}

TEST_F(Boss, AnIntervalExtendsOnlyThePlayersShip) {
  // The opposing side's first living agent is an ordinary agent.
  ActorArmy others(nullptr, &observer, &events, 1, 1, agent(), bullet());
  spawn(others, 0, 0);
  observer.update(0);
  // The interval looks for its receiver in the opposing army, which now has no player's ship. Its
  // extend step falls within the 25 frames, so a ship still at 3 lives was passed over.
  enemy->opponentArmy = &others;
  behaviour->addInterval(20, nullptr, 3);
  play(25);
  EXPECT_EQ(ship->lifeStock, 3);
}

TEST_F(Boss, AHealthShotDownEndsTheNoticeToo) {
  behaviour->addPattern(pattern("p1"), 10).addNotice().addPattern(pattern("p2"), 5);
  play(2);
  // The health falls to 10 - 12 = -2. A notice sets no health of its own, so its first step finds
  // this value and ends it, instead of lasting 60 steps.
  boss->receiveDamage(12);
  play(1);  // the notice inherits a spent health
  play(1);
  EXPECT_DOUBLE_EQ(boss->health, 5) << "the last phase already";
}

// The fight's effects on the engine's own camera list and sound front end.
class BossOnScreen : public Boss {
 protected:
  void SetUp() override {
    Boss::SetUp();
    gx::GxG::initialWidth = 640;
    gx::GxG::initialHeight = 930;
    gx::GxG::initialZoom = 1;
    gx::GxCamera::defaultZoom = 1;
    gx::GxG::scaleMode->onMeasure(640, 930);
    gx::GxG::cameras->reset();
    // Read after the reset, which is what sets the current camera.
    camera = gx::GxG::camera;
    ASSERT_NE(camera, nullptr);
    scene::media::AudioDevice::openSilent([] { return 0.0; });
    sound = std::make_unique<gx::system::frontEnds::SoundFrontEnd>();
    gx::GxG::sound = sound.get();
    // The track must run before the fight starts, or a test couldn't tell that the fight stopped
    // it.
    sound->playMusic(scene::media::testing::makeTone(60000), 1, true);
  }
  void TearDown() override {
    // Unhooked first, so that the global pointer never refers to a destroyed front end; the device
    // closes after its user is gone.
    gx::GxG::sound = nullptr;
    sound.reset();
    scene::media::AudioDevice::shutdown();
    auto& list = gx::GxG::cameras->list;
    while (!list.empty()) gx::GxG::cameras->remove(list.front());
    gx::GxG::camera = nullptr;
    Boss::TearDown();
  }
  // A missing track counts as silent, just like a stopped one.
  bool musicPlays() const { return sound->music != nullptr && sound->music->get_playing(); }

  gx::GxCamera* camera = nullptr;
  std::unique_ptr<gx::system::frontEnds::SoundFrontEnd> sound;
};

TEST_F(BossOnScreen, ZenzaStopsTheMusicAndShakesTheCamera) {
  ASSERT_TRUE(musicPlays());
  behaviour->addDyingAction(false, true);
  play(1);
  EXPECT_FALSE(musicPlays());
  EXPECT_DOUBLE_EQ(camera->_fxShakeIntensity, 0.01);
  EXPECT_DOUBLE_EQ(camera->_fxShakeDuration, 1);
  EXPECT_EQ(camera->_fxFlashAlpha, 0);
}

TEST_F(BossOnScreen, TheEndOfTheFightShakesHarderAndFlashesWhiteWithTheMusicOn) {
  behaviour->addDyingAction();
  play(1);
  EXPECT_DOUBLE_EQ(camera->_fxShakeIntensity, 0.01);
  play(60);  // the dying action's last step ends the queue
  EXPECT_DOUBLE_EQ(camera->_fxShakeIntensity, 0.06);
  EXPECT_EQ(camera->_fxFlashColor, 0xFFFFFFFFu);
  // Only above 0 is asked for, since a flash may already have begun to fade.
  EXPECT_GT(camera->_fxFlashAlpha, 0);
  EXPECT_TRUE(musicPlays()) << "only zenza stops the music";
}

TEST_F(BossOnScreen, AHitOnTheShipShakesTheCamera) {
  // No frame is played: the hit itself starts the shake.
  ship->receiveDamage(1);
  EXPECT_DOUBLE_EQ(camera->_fxShakeIntensity, 0.02);
  EXPECT_DOUBLE_EQ(camera->_fxShakeDuration, 0.5);
  EXPECT_TRUE(musicPlays());
}

}  // namespace
