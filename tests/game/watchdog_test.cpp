// The frame-rate counter and the watchdog that switches a slow game to 30
// frames per second, also across a loss and regain of the window focus and a
// stop of the process that the system continued, whenever the continue is
// counted.
#include <gtest/gtest.h>

#include <filesystem>

#include <cmath>

#include "bloc/Vector.h"

#include "game/GameState.h"
#include "game/Settings.h"
#include "game/TextSprite.h"
#include "game/Utility.h"
#include "game_world.h"
#include "hostkit/system/Resumes.h"
#include "save/SharedObject.h"
#include "value/Objects.h"

namespace {

using game::FramerateCounter;
using game::GameState;
using game::Settings;
using game::Utility;
using gx::GxG;

class WatchdogTest : public game_test::GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    start([] { return std::make_unique<GameState>(); });
    frame();
    state = current<GameState>();
    ASSERT_NE(state, nullptr);
    notice = state->lowFpsSprite;
  }

  // Runs `count` watchdog checks at the given measured rate, a 60th of a second apart on the
  // game's clock, as play makes them.
  void checks(int count, double fpsRate) {
    for (int i = 0; i < count; ++i) {
      now += 1000.0 / 60;
      game->ticks = static_cast<int>(now);
      Utility::framerateCounter->fpsRate = fpsRate;
      Utility::checkAndUpdateFramerate(notice);
    }
  }

  // A second and a check more of checks at the full rate: every slow check before them has
  // counted, unless the system continued the process meanwhile.
  void settle() { checks(61, 1.0); }

  GameState* state = nullptr;
  game::TextSprite* notice = nullptr;
};

// A slow check counts once a second has passed after it with no continue of the system's.
TEST_F(WatchdogTest, SixtyFirstSlowCheckSwitchesToThirtyAndSavesIt) {
  ASSERT_EQ(Utility::framerateChangeRemainingFrameCount, 60);
  checks(60, 41.0 / 60);
  EXPECT_EQ(Utility::framerateChangeRemainingFrameCount, 60) << "counted before a second has passed";
  settle();
  EXPECT_EQ(Settings::framerate, 60);
  EXPECT_EQ(Utility::framerateChangeRemainingFrameCount, 0);
  // The save is queued for the store's writer: the frame does not wait on the disk.
  save::SharedObject::holdWrites(true);
  checks(1, 41.0 / 60);
  EXPECT_EQ(Settings::framerate, 60);
  settle();
  EXPECT_EQ(Settings::framerate, 30);
  EXPECT_EQ(GxG::drawFramerate, 30);
  EXPECT_EQ(save::SharedObject::getLocal("settings")->data.asObject().get("framerate").asInt(), 30);
  EXPECT_EQ(save::SharedObject::writesPending(), 1);
  EXPECT_FALSE(std::filesystem::exists(storage / "settings.sol"));
  save::SharedObject::waitForWrites();
  save::SharedObject::reset();
  EXPECT_EQ(save::SharedObject::getLocal("settings")->data.asObject().get("framerate").asInt(), 30);
  EXPECT_TRUE(notice->get_visible());
  EXPECT_TRUE(notice->get_active());
  // The notice fades out over five seconds and is then put away.
  frames(5 * 60 + 2);
  EXPECT_EQ(notice->get_alpha(), 0);
  EXPECT_FALSE(notice->get_visible());
  EXPECT_FALSE(notice->get_active());
  // Disarmed: nothing changes any more, and re-arming at 30 stays disarmed.
  Settings::framerate = 60;
  checks(200, 0.1);
  EXPECT_EQ(GxG::drawFramerate, 30);
  Settings::framerate = 30;
  Utility::resetCheckAndUpdateFramerateFunction();
  checks(200, 0.1);
  EXPECT_EQ(GxG::drawFramerate, 30);
}

TEST_F(WatchdogTest, ChecksThatDoNotCount) {
  struct Case {
    const char* what;
    int framerate;
    bool ignoring;
    double fpsRate;
  } cases[] = {
      {"exactly 0.7 is not slow", 60, false, 42.0 / 60},
      {"not a number is not slow", 60, false, std::nan("")},
      {"ignored while a notice is suppressed", 60, true, 0.1},
      {"disarmed at 30 frames per second", 30, false, 0.0},
  };
  for (const Case& c : cases) {
    Settings::framerate = c.framerate;
    Utility::resetCheckAndUpdateFramerateFunction();
    Utility::framerateChangeRemainingFrameCount = 60;
    GameState::ignoreLowFpsRemainingFrameCount = c.ignoring ? 100000 : 0;
    checks(200, c.fpsRate);
    EXPECT_EQ(GxG::drawFramerate, 60) << c.what;
    EXPECT_EQ(Utility::framerateChangeRemainingFrameCount, 60) << c.what;
  }
  GameState::ignoreLowFpsRemainingFrameCount = 0;
}

TEST_F(WatchdogTest, CounterMeasuresTheLastSecond) {
  FramerateCounter counter;
  EXPECT_EQ(counter.fpsRate, 0);
  EXPECT_FALSE(counter.get_active());
  game->ticks = 1000;
  counter.draw();
  EXPECT_EQ(counter.fps, 1);
  EXPECT_DOUBLE_EQ(counter.fpsRate, 1.0 / 60);

  counter.reset();
  EXPECT_EQ(counter.fps, 60);
  EXPECT_EQ(counter.fpsRate, 1.0);
  for (int ms : {1250, 1500, 1750}) {
    game->ticks = ms;
    counter.draw();
  }
  EXPECT_EQ(counter.fps, 63);
  game->ticks = 2000;  // the seeds are exactly one second old: they stay
  counter.draw();
  EXPECT_EQ(counter.fps, 64);
  game->ticks = 2001;  // now they leave together
  counter.draw();
  EXPECT_EQ(counter.fps, 5);
  EXPECT_DOUBLE_EQ(counter.fpsRate, 5.0 / 60);

  counter.stop();
  EXPECT_FALSE(counter.get_visible());
  EXPECT_EQ(counter.fpsRate, 1.0);
  EXPECT_EQ(counter.fps, 60);
}

TEST_F(WatchdogTest, RegainingTheFocusRestartsTheMeasurement) {
  frames(120);
  EXPECT_GE(Utility::framerateCounter->fpsRate, 0.95);
  stage->setActive(false);
  frames(50, 100);  // five seconds in the background at 10 frames per second, nothing drawn
  stage->setActive(true);
  EXPECT_EQ(Utility::framerateCounter->fpsRate, 1.0);
  for (int i = 0; i < 180; ++i) {
    frame();
    ASSERT_GE(Utility::framerateCounter->fpsRate, 0.7) << "frame " << i << " after the focus came back";
    Utility::checkAndUpdateFramerate(notice);
  }
  EXPECT_EQ(Settings::framerate, 60);
  EXPECT_EQ(GxG::drawFramerate, 60);
  EXPECT_EQ(Utility::framerateChangeRemainingFrameCount, 60);
}

// A process that the system stopped and continued (SIGCONT) draws its next frame
// after a long gap: that never counts as a slow game, however long the stops and
// however often they come. A gap without a continue (a debugger's break, a frozen
// machine) is measured as any other.
TEST_F(WatchdogTest, AStopThatTheSystemContinuedDoesNotCountAsSlowFrames) {
  for (double stopMs : {100.0, 300.0, 600.0, 3000.0}) {
    frames(120);
    Utility::framerateChangeRemainingFrameCount = 60;
    for (int stop = 0; stop < 5; ++stop) {
      hostkit::system::noteResume();
      frame(stopMs);
      for (int i = 0; i < 120; ++i) {
        ASSERT_GE(Utility::framerateCounter->fpsRate, 0.7) << stopMs << " ms stop, frame " << i << " after it";
        Utility::checkAndUpdateFramerate(notice);
        frame();
      }
    }
    EXPECT_EQ(Utility::framerateChangeRemainingFrameCount, 60) << stopMs;
  }
  frame(3000);
  EXPECT_EQ(Utility::framerateCounter->fps, 1) << "a gap the system did not continue";
  for (int i = 0; i < 120; ++i) {
    Utility::checkAndUpdateFramerate(notice);
    frame();
  }
  EXPECT_EQ(Utility::framerateChangeRemainingFrameCount, 60 - 41);
  EXPECT_EQ(Settings::framerate, 60);
  EXPECT_EQ(GxG::drawFramerate, 60);
}

// A game that runs but draws slowly is measured and switched, however slowly it draws.
TEST_F(WatchdogTest, ASlowGameSwitches) {
  struct Case {
    double frameMs;
    bool switches;
  } cases[] = {{1000.0 / 60, false}, {1000.0 / 40, true}, {200, true}, {300, true}, {1500, true}};
  for (const Case& c : cases) {
    Settings::framerate = 60;
    GxG::set_drawFramerate(60);
    Utility::resetCheckAndUpdateFramerateFunction();
    Utility::framerateCounter->reset();
    Utility::framerateChangeRemainingFrameCount = 60;
    for (int i = 0; i < 200; ++i) {
      frame(c.frameMs);
      Utility::checkAndUpdateFramerate(notice);
    }
    EXPECT_EQ(Settings::framerate, c.switches ? 30 : 60) << c.frameMs << " ms a frame";
  }
}

// Draws 0.3 s apart for 4 s: once the last second holds only them, a rate of at most four
// frames a second. Every check of the watchdog from the second draw on is a slow one, and each
// counts once a second has passed after it: at the fourth draw after it.
TEST_F(WatchdogTest, DrawsAThirdOfASecondApartAreMeasuredAsSlow) {
  frames(120);
  Utility::framerateChangeRemainingFrameCount = 60;
  for (int i = 1; i <= 14; ++i) {
    frame(300);
    const int remaining = Utility::framerateChangeRemainingFrameCount;
    Utility::checkAndUpdateFramerate(notice);
    if (i >= 4) {  // before, the last second still holds frames drawn at the full rate
      EXPECT_LE(Utility::framerateCounter->fps, 4) << "draw " << i;
      EXPECT_LT(Utility::framerateCounter->fpsRate, 0.7) << "draw " << i;
    }
    EXPECT_EQ(Utility::framerateChangeRemainingFrameCount, remaining - (i >= 6 ? 1 : 0)) << "draw " << i;
  }
  EXPECT_EQ(Utility::framerateChangeRemainingFrameCount, 60 - 9);
}

// The system hands its continue signal to whichever thread it picks, so the continue may be
// counted at any moment beside the main thread's draws: before the draw of a frame that took its
// time before the stop (the draw then comes after the stop with that time), or only after one
// or more of the draws that follow the stop. However it falls, no check counts as slow.
TEST_F(WatchdogTest, AContinueCountedOnEitherSideOfTheDrawsAroundTheStopCountsNothingSlow) {
  constexpr int kBeforeTheStop = -1;
  struct Case {
    const char* what;
    int drawsAfterTheStop;
  } cases[] = {
      {"counted before the draw of a frame whose time was taken before the stop", kBeforeTheStop},
      {"counted just after the first draw that follows the stop", 1},
      {"counted two draws after the stop", 2},
      {"counted forty draws after the stop", 40},
  };
  for (const Case& c : cases) {
    for (double stopMs : {300.0, 2000.0}) {
      frames(120);
      Utility::framerateChangeRemainingFrameCount = 60;
      if (c.drawsAfterTheStop == kBeforeTheStop) {
        hostkit::system::noteResume();
        frame();
      }
      frame(stopMs);
      for (int draw = 1; draw <= 150; ++draw) {
        Utility::checkAndUpdateFramerate(notice);
        if (draw == c.drawsAfterTheStop) hostkit::system::noteResume();
        frame();
      }
      settle();
      EXPECT_EQ(Utility::framerateChangeRemainingFrameCount, 60) << c.what << ", " << stopMs << " ms stop";
      EXPECT_EQ(Settings::framerate, 60) << c.what << ", " << stopMs << " ms stop";
    }
  }
}

TEST_F(WatchdogTest, BossHomePosition) {
  EXPECT_EQ(Utility::bossInitialPosition->get_x(), 0);
  EXPECT_EQ(Utility::bossInitialPosition->get_y(), -330);
}

}  // namespace
