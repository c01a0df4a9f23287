// The game's base state: fade in, the low frame-rate notice, the fade out and
// wait before a switch, and the global hot keys.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game/GameState.h"
#include "game/Settings.h"
#include "game/TextSprite.h"
#include "game/TitleState.h"
#include "game/UserInput.h"
#include "game/Utility.h"
#include "game_world.h"
#include "gx/GxCamera.h"
#include "gx/input/GxKey.h"
#include "gx/system/GxSound.h"
#include "gx/system/frontEnds/CameraFrontEnd.h"
#include "gx/system/frontEnds/SoundFrontEnd.h"
#include "hostkit/app/MainThread.h"
#include "scene/media/AudioDevice.h"
#include "scene/sound_test_support.h"

namespace {

using game::GameState;
using game::Utility;
using gx::GxG;
using gx::input::GxKey;
using hostkit::app::MainThread;

// A screen with a name, counting how many were created.
class Screen : public GameState {
 public:
  explicit Screen(int id, double wait = 0.05) : id(id) { transitionWaitDuration = wait; }
  void create() override {
    ++created[id];
    GameState::create();
    noticeVisibleAtCreate = lowFpsSprite->get_visible();
    noticeAlphaAtCreate = lowFpsSprite->get_alpha();
  }
  int id;
  bool noticeVisibleAtCreate = true;
  double noticeAlphaAtCreate = -1;
  static inline int created[4] = {};
};

class GameStateTest : public game_test::GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    for (int& c : Screen::created) c = 0;
    start([] { return std::make_unique<Screen>(0); });
    frame();
    screen = current<Screen>();
    ASSERT_NE(screen, nullptr);
  }

  // Frames until the current screen's fade out has completed (at most two seconds).
  void untilFadedOut() {
    for (int i = 0; i < 120 && current<Screen>() == screen && !screen->completedFadingOut; ++i) frame();
  }
  // Real time passes; the platform's timers that fell due run.
  void wait(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    MainThread::pump();
  }
  void key(int code, bool down, bool alt = false) { stage->dispatchKey(down, game_test::keyCodes(code, alt)); }

  Screen* screen = nullptr;
};

TEST_F(GameStateTest, CreateGivesTheScreenItsMembersAndNotice) {
  ASSERT_NE(screen->userInput, nullptr);
  EXPECT_EQ(Utility::framerateChangeRemainingFrameCount, 60);
  EXPECT_EQ(Utility::frameCount, 0);
  ASSERT_NE(screen->lowFpsSprite, nullptr);
  EXPECT_EQ(screen->lowFpsSprite->get_x(), -315);
  EXPECT_EQ(screen->lowFpsSprite->get_y(), -460);
  EXPECT_FALSE(screen->noticeVisibleAtCreate);
  EXPECT_EQ(screen->noticeAlphaAtCreate, 0);
  EXPECT_EQ(screen->lowFpsSprite->animation->get_frameIndex(), 1);  // highlighted
  // One new camera that starts covered by opaque white and uncovers itself.
  ASSERT_EQ(GxG::cameras->list.size(), 1u);
  EXPECT_EQ(GxG::camera->_fxFadeColor, 0xFFFFFFFFu);
  EXPECT_TRUE(GxG::camera->_fxFadeIn);
  EXPECT_FALSE(GxG::camera->_fxFadeCompleted);
}

TEST_F(GameStateTest, NoticeFadesInWhileTheRateIsLowAndStaysHiddenWhileIgnored) {
  auto updates = [&](int n, double rate) {
    for (int i = 0; i < n; ++i) {
      Utility::framerateCounter->fpsRate = rate;
      screen->update(1.0 / 60);
    }
  };
  game::TextSprite* notice = screen->lowFpsSprite;
  notice->set_alpha(0);
  notice->set_visible(false);
  updates(33, 0.5);
  EXPECT_LT(notice->get_alpha(), 1);
  updates(1, 0.5);
  EXPECT_EQ(notice->get_alpha(), 1);
  EXPECT_TRUE(notice->get_visible());
  updates(33, 0.85);  // exactly 0.85 is not low
  EXPECT_TRUE(notice->get_visible());
  updates(1, 0.85);
  EXPECT_FALSE(notice->get_visible());
  EXPECT_EQ(notice->get_alpha(), 0);

  GameState::temporarilyIgnoreLowFps();
  updates(120, 0.1);
  EXPECT_FALSE(notice->get_visible());
  updates(1, 0.1);
  EXPECT_TRUE(notice->get_visible());
}

// A step runs the hot keys, then the notice, then the ignore count-down, and the members
// last: they see what the first three did in the same step.
TEST_F(GameStateTest, HotKeysNoticeAndCountDownComeBeforeTheMembers) {
  struct Seen {
    bool fullscreen;
    double alpha;
    int ignoreCount;
  };
  struct Watcher : gx::GxBasic {
    Watcher(const game::TextSprite& notice, std::vector<Seen>& seen) : notice(notice), seen(seen) {}
    void update(double) override {
      seen.push_back({game::Settings::fullscreen, notice.get_alpha(), GameState::ignoreLowFpsRemainingFrameCount});
      GameState::temporarilyIgnoreLowFps();
    }
    const game::TextSprite& notice;
    std::vector<Seen>& seen;
  };
  game::TextSprite* notice = screen->lowFpsSprite;
  notice->set_alpha(0);
  notice->set_visible(false);
  GameState::ignoreLowFpsRemainingFrameCount = 0;
  std::vector<Seen> seen;
  Watcher* member = screen->add(std::make_unique<Watcher>(*notice, seen));
  const bool fullscreen = game::Settings::fullscreen;

  key(GxKey::ALT, true, true);
  key(GxKey::F11, true, true);
  Utility::framerateCounter->fpsRate = 0.5;
  frame();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].fullscreen, !fullscreen);  // the hot key came first
  EXPECT_DOUBLE_EQ(seen[0].alpha, 0.03);       // the notice rose before the member asked to ignore
  EXPECT_EQ(seen[0].ignoreCount, 0);
  EXPECT_TRUE(notice->get_visible());
  EXPECT_EQ(GameState::ignoreLowFpsRemainingFrameCount, 120);  // the member's request, not yet counted

  key(GxKey::F11, false, true);
  key(GxKey::ALT, false);
  Utility::framerateCounter->fpsRate = 0.5;
  frame();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].ignoreCount, 119);  // counted down before the members
  EXPECT_DOUBLE_EQ(seen[1].alpha, 0);   // ignored: the notice faded out again
  EXPECT_FALSE(notice->get_visible());
  member->kill();
  GxG::set_fullscreen(fullscreen);
  game::Settings::fullscreen = fullscreen;
}

TEST_F(GameStateTest, SwitchFadesOutWaitsThenSwitches) {
  EXPECT_FALSE(game->switchTo(std::make_unique<Screen>(1)));
  EXPECT_TRUE(screen->isFadingOut);
  EXPECT_EQ(Utility::framerateCounter->fpsRate, 1.0);  // stopped for the transition
  untilFadedOut();
  EXPECT_TRUE(screen->completedFadingOut);
  frame();
  EXPECT_EQ(current<Screen>(), screen);  // the wait runs
  ASSERT_TRUE(until([this] { return current<Screen>() != nullptr && current<Screen>()->id == 1; }));
  ASSERT_NE(current<Screen>(), nullptr);
  EXPECT_EQ(current<Screen>()->id, 1);
  EXPECT_EQ(Screen::created[1], 1);
}

// The music fades out with the screen and stops when the fade has ended; the
// next screen starts without it.
TEST_F(GameStateTest, TheMusicFadesWithTheScreenAndStops) {
  scene::media::AudioDevice::openSilent([this] { return now; });
  GxG::sound->playMusic(scene::media::testing::makeTone(60000), 1, true);
  gx::system::GxSound* music = GxG::sound->music;
  ASSERT_NE(music, nullptr);
  frame();
  ASSERT_TRUE(music->get_playing());
  EXPECT_EQ(music->get_volume(), 1);

  screen->transitionWaitDuration = 0;
  game->switchTo(std::make_unique<Screen>(1));
  frames(12);  // 0.2 s of the 0.45 s music fade
  EXPECT_TRUE(music->get_playing());
  EXPECT_LT(music->get_volume(), 0.75);
  EXPECT_GT(music->get_volume(), 0.25);
  untilFadedOut();
  EXPECT_FALSE(music->get_playing()) << "stopped when the screen's fade ended";
  frame();
  ASSERT_EQ(current<Screen>()->id, 1);
  EXPECT_FALSE(music->get_playing());
  scene::media::AudioDevice::shutdown();
}

TEST_F(GameStateTest, NoWaitSwitchesInTheStepTheFadeEnds) {
  screen->transitionWaitDuration = 0;
  game->switchTo(std::make_unique<Screen>(1));
  untilFadedOut();
  EXPECT_EQ(MainThread::pendingTimers(), 0u);
  frame();
  EXPECT_EQ(current<Screen>()->id, 1);
}

TEST_F(GameStateTest, ALaterRequestDuringTheFadeWins) {
  screen->transitionWaitDuration = 0;
  game->switchTo(std::make_unique<Screen>(1));
  frames(10);
  game->switchTo(std::make_unique<Screen>(2));
  untilFadedOut();
  frame();
  EXPECT_EQ(current<Screen>()->id, 2);
  EXPECT_EQ(Screen::created[1], 0);
}

TEST_F(GameStateTest, LeavingTheScreenAnotherWayCancelsTheWait) {
  game->switchTo(std::make_unique<Screen>(1));
  untilFadedOut();
  ASSERT_TRUE(screen->completedFadingOut);
  ASSERT_EQ(MainThread::pendingTimers(), 1u);
  game->requestState(std::make_unique<Screen>(2));
  frame();
  ASSERT_EQ(current<Screen>()->id, 2);
  EXPECT_EQ(MainThread::pendingTimers(), 0u);
  wait(80);
  frames(3);
  EXPECT_EQ(current<Screen>()->id, 2);
  EXPECT_EQ(Screen::created[1], 0);
}

TEST_F(GameStateTest, HotKeys) {
  const bool fullscreen = game::Settings::fullscreen;
  key(GxKey::F11, true);
  frame();
  key(GxKey::F11, false);
  frame();
  EXPECT_EQ(game::Settings::fullscreen, fullscreen);  // F11 alone does nothing

  key(GxKey::ALT, true, true);
  key(GxKey::F11, true, true);
  frame();
  EXPECT_EQ(game::Settings::fullscreen, !fullscreen);
  key(GxKey::F11, false, true);
  key(GxKey::F12, true, true);
  frame();
  EXPECT_TRUE(screen->isFadingOut);
  EXPECT_EQ(screen->transitionWaitDuration, 0);
  untilFadedOut();
  frame();
  EXPECT_NE(current<game::TitleState>(), nullptr);
}

}  // namespace
