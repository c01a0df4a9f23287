// Stage play: the play cameras, the loading screen's phases, pause and game
// over, the results with the overwrite question, restarts, the timers that
// end with their screen, the check of a stage's patterns and the failures of a
// stage's loading, a small stage played to its results, and the shipped first
// stage played from its real pattern files with a fixed seed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "actor/ActorArmy.h"
#include "actor/BasicSprite.h"
#include "actor/Effect.h"
#include "actor/PlayerAgent.h"
#include "bloc/BlocMath.h"
#include "bloc/Vector.h"
#include "bloc/parser/Report.h"
#include "game/Effects.h"
#include "game/EndCreditsState.h"
#include "game/EnemyGenerator.h"
#include "game/GameRecord.h"
#include "game/Menu.h"
#include "game/NumberSprite.h"
#include "game/PauseSubState.h"
#include "game/ResultDisplayer.h"
#include "game/TitleState.h"
#include "game/UserInput.h"
#include "game/Utility.h"
#include "gx/graphics/GxGraphic.h"
#include "gx/graphics/frames/GxFrame.h"
#include "gx/math/GxRect.h"
#include "gx/system/frontEnds/CameraFrontEnd.h"
#include "hostkit/system/FileLock.h"
#include "play_support.h"
#include "save/Unserializer.h"
#include "settings_screen_support.h"
#include "support/quiet_stderr.h"

namespace {

using game::LoadingPhase;
using game::PauseSubState;
using game::PlayState;
using game::ScreenSize;
using game::Settings;
using gx::GxG;
using gx::input::GxKey;

TEST(PlayCameraTest, ThePlayFieldCameraForEveryScreenSizeAndThePresentationMode) {
  struct Case {
    ScreenSize size;
    double x, y;
  };
  const ScreenSize previous = Settings::screenSize;
  for (Case c : {Case{ScreenSize::Size1920x1080, 640, 55},
                 {ScreenSize::Size1728x1080, 544, 55},
                 {ScreenSize::Size1440x1080, 400, 55},
                 {ScreenSize::Size720x960, 30, 15},
                 {ScreenSize::Size720x1280, 40, 155}}) {
    Settings::screenSize = c.size;
    auto [w, h] = Settings::screenSizeDimensions(c.size);
    EXPECT_EQ(PlayState::playFieldCameraPosition(w, h), std::make_pair(c.x, c.y)) << w << "x" << h;
  }
  Settings::demo = true;
  EXPECT_EQ(PlayState::playFieldCameraPosition(640, 930), std::make_pair(0.0, 0.0));
  Settings::demo = false;
  Settings::screenSize = previous;
}

class PlayStateTest : public play_test::PlayWorld {
 protected:
  // ALT+F12: back to the title.
  void leave() {
    stage->dispatchKey(true, game_test::keyCodes(GxKey::ALT, true));
    stage->dispatchKey(true, game_test::keyCodes(GxKey::F12, true));
    step();
    stage->dispatchKey(false, game_test::keyCodes(GxKey::F12, true));
    stage->dispatchKey(false, game_test::keyCodes(GxKey::ALT));
  }
  // Stores a best record for the stage, as an earlier run did.
  static void storeBest(const std::string& stageName, int kills, int32_t frames = 0) {
    game::GameRecordWrapper previous;
    previous.setStage(stageName);
    previous.gameRecord->killDeath().kills = kills;
    previous.gameRecord->bossTimeRecordFrameCount = frames;
    ASSERT_TRUE(game_test::storeBestRecord(previous));
  }
  // The kills of the stage's record in the record slot's file, or -1.
  int killsInFile(const std::string& stageName = "stage_1") const {
    std::ifstream in(storage / "record.sol");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto record = game::GameRecordWrapper::loadBestRecord(save::Unserializer::run(std::move(text)), stageName);
    return record == nullptr ? -1 : record->killDeath().kills;
  }
  // The results' question, once it is open.
  game::ResultSaveSubState* openQuestion() {
    for (int i = 0; i < 400 && play()->subState == nullptr; ++i) step();
    return dynamic_cast<game::ResultSaveSubState*>(play()->subState);
  }
  static game::Menu* answersOf(game::ResultSaveSubState& question) {
    for (gx::GxBasic* member : question.members)
      if (auto* menu = dynamic_cast<game::Menu*>(member)) return menu;
    return nullptr;
  }
  // Frames until done() holds, however long the work they wait for takes.
  bool stepUntil(const std::function<bool()>& done) {
    return test_support::stepUntil(done, [this] { step(); });
  }
  // No work on a worker, no completion queued and no timer set.
  static bool nothingOut() {
    using hostkit::app::MainThread;
    return hostkit::system::BackgroundWorker::active() == 0 && MainThread::pendingCalls() == 0 &&
           MainThread::pendingTimers() == 0;
  }
};

// What the ring round the ship shows now: the number of living particles
// whose picture's name holds `picture` ("player_life_": the ring of spare
// ships) and the solid cyan diamonds in the frames they show, counted as
// 8-connected areas of pixels.
struct Ring {
  int rings = 0;
  int diamonds = 0;
};
Ring ringShown(std::string_view picture) {
  Ring shown;
  for (const auto& effect : game::Effects::all()) {
    auto* emitter = dynamic_cast<game::effect_detail::EmitterEffect*>(effect.get());
    if (emitter == nullptr) continue;
    for (gx::effects::particles::GxParticle* particle : emitter->emitter->members) {
      if (particle == nullptr || !particle->get_exists() || !particle->get_alive()) continue;
      gx::graphics::frames::GxFrame* frame = particle->get_frame();
      if (frame == nullptr || frame->parent == nullptr || !frame->parent->key ||
          frame->parent->key->find(picture) == std::string::npos)
        continue;
      ++shown.rings;
      // The frame's picture, every piece of it at its place.
      const auto painted = frame->paint();
      const int w = painted->get_width(), h = painted->get_height();
      auto cyan = [&](int x, int y) {
        const uint32_t p = painted->getPixel32(x, y);
        const uint32_t a = p >> 24, red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
        return a > 200 && red < 96 && green > 128 && blue > 144;
      };
      std::vector<bool> seen(size_t(w * h), false);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          if (seen[size_t(y * w + x)] || !cyan(x, y)) continue;
          ++shown.diamonds;
          std::vector<std::pair<int, int>> todo{{x, y}};
          seen[size_t(y * w + x)] = true;
          while (!todo.empty()) {
            auto [cx, cy] = todo.back();
            todo.pop_back();
            for (int dy = -1; dy <= 1; ++dy)
              for (int dx = -1; dx <= 1; ++dx) {
                const int nx = cx + dx, ny = cy + dy;
                if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[size_t(ny * w + nx)] || !cyan(nx, ny)) continue;
                seen[size_t(ny * w + nx)] = true;
                todo.emplace_back(nx, ny);
              }
          }
        }
    }
  }
  return shown;
}

TEST_F(PlayStateTest, LoadingTakes32UpdatesThenWaitsForTheDecisionKey) {
  game::Utility::loadingMusic = true;  // an earlier music load still runs
  startPlay("stage_1");
  step(5);
  ASSERT_NE(loading(), nullptr);
  EXPECT_TRUE(loading()->waiting);
  EXPECT_EQ(loading()->properFrameCount, 0);
  game::Utility::loadingMusic = false;

  // A press that ends before the loading does not start the game.
  key(GxKey::Z, true);
  int updates = 0;
  while (loading()->phase == LoadingPhase::LOADING && updates < 100) {
    step();
    ++updates;
    if (updates == 3) key(GxKey::Z, false);
  }
  EXPECT_EQ(updates, 32);
  EXPECT_EQ(loading()->properFrameCount, 32);
  EXPECT_FALSE(loading()->waiting);
  // The twelve sprites and, for the first stage, the two instruction pages.
  EXPECT_EQ(loading()->loadAnimationActors->countLiving(), 12);
  EXPECT_EQ(loading()->length, 3);
  step(90);
  EXPECT_EQ(loading()->phase, LoadingPhase::STAND_BY);
  key(GxKey::Z, true);
  step();
  EXPECT_EQ(loading()->phase, LoadingPhase::GAME_START);
  key(GxKey::Z, false);
  int fading = 0;
  while (loading() != nullptr && fading < 400) {
    step();
    ++fading;
  }
  // The three-second fade runs at double speed.
  EXPECT_NEAR(fading, 92, 3);
  ASSERT_EQ(loading(), nullptr);
  ASSERT_EQ(GxG::cameras->list.size(), 3u);
  EXPECT_EQ(GxG::cameras->list[1]->get_x(), (640 - 640) / 2);
  step(2);  // born at the end of the first frame, stepped in the next
  auto* player = dynamic_cast<actor::PlayerAgent*>(play()->getPlayer());
  ASSERT_NE(player, nullptr);
  EXPECT_DOUBLE_EQ(player->position.get_x(), 0);
  EXPECT_NEAR(player->position.get_y(), 279, 1e-9);
  EXPECT_EQ(player->lifeStock, 3);
}

// Past its 31 frames the loading screen still waits for each loader that runs.
TEST_F(PlayStateTest, LoadingWaitsForThePatternsAndForTheMusic) {
  for (bool* running : {&bloc::parser::Parser::isLoading, &game::Utility::loadingMusic}) {
    startPlay("stage_1");
    step();
    ASSERT_NE(loading(), nullptr);
    ASSERT_FALSE(loading()->waiting);
    *running = true;  // a worker still reads its files
    step(60);
    EXPECT_EQ(loading()->phase, LoadingPhase::LOADING);
    *running = false;
    step();
    EXPECT_EQ(loading()->phase, LoadingPhase::STAND_BY);
    TearDown();
    SetUp();
  }
}

// The stage's pattern trees are built while the loading screen is up: once it stands by, no loaded
// file is left to build and the stage's patterns are there, so that its close, the first frame of
// play, builds none.
TEST_F(PlayStateTest, TheLoadingScreenBuildsThePatternTreesBeforeItCloses) {
  startPlay("stage_1");
  step();
  ASSERT_FALSE(bloc::parser::Parser::loadedYamlDataArray.empty());
  for (int i = 0; i < 600 && loading() != nullptr && loading()->phase == LoadingPhase::LOADING; ++i) step();
  ASSERT_NE(loading(), nullptr);
  ASSERT_EQ(loading()->phase, LoadingPhase::STAND_BY);
  EXPECT_TRUE(bloc::parser::Parser::loadedYamlDataArray.empty());
  EXPECT_EQ(bloc::parser::Parser::patternDictionary.count(game::Stages::require("stage_1")->blocPatternName), 1u);
}

// The play state is frozen beneath its loading screen, its low frame-rate notice
// too: however slowly the frames are drawn, the notice keeps the alpha it had
// when the loading screen opened, through every update of the loading screen, and
// the screen's counter measures from its first draw, not from a full second.
TEST_F(PlayStateTest, TheLowFrameRateNoticeStaysAsItWasWhileTheLoadingScreenIsOpen) {
  startPlay("stage_1");
  ASSERT_NE(loading(), nullptr);
  game::TextSprite* notice = play()->lowFpsSprite;
  ASSERT_NE(notice, nullptr);
  const double opening = notice->get_alpha();
  const bool shown = notice->get_visible();
  key(GxKey::Z, true);
  int updates = 0;
  for (; loading() != nullptr && updates < 400; ++updates) {
    hostkit::app::MainThread::pump();
    frame(300);  // one update and one slow draw
    if (loading() == nullptr) break;
    ASSERT_LT(game::Utility::framerateCounter->fps, 5) << "update " << updates;
    ASSERT_EQ(notice->get_alpha(), opening) << "update " << updates;
    ASSERT_EQ(notice->get_visible(), shown) << "update " << updates;
  }
  key(GxKey::Z, false);
  ASSERT_EQ(loading(), nullptr) << "the loading screen never closed";
  EXPECT_GT(updates, 32);
}

// In the presentation mode the window is the play field: the background lies
// under it, with no logo and no background camera.
TEST_F(PlayStateTest, ThePresentationModeHasTwoCamerasAndTheBackgroundUnderTheField) {
  Settings::demo = true;
  startPlay("stage_1");
  loadAndStart();
  auto* background = dynamic_cast<gx::GxSprite*>(play()->members[0]);
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(std::make_pair(background->get_x(), background->get_y()), std::make_pair(-320.0, -465.0));
  EXPECT_EQ(dynamic_cast<game::BasicSprite*>(play()->members[1]), nullptr);  // no logo
  ASSERT_EQ(GxG::cameras->list.size(), 2u);
  gx::GxCamera* field = GxG::cameras->list[0];
  EXPECT_EQ(std::make_pair(field->get_x(), field->get_y()), std::make_pair(0.0, 0.0));
  EXPECT_EQ(std::make_pair(field->get_width(), field->get_height()), std::make_pair(640, 930));
  EXPECT_EQ(std::make_pair(field->scroll->get_x(), field->scroll->get_y()), std::make_pair(-320.0, -465.0));
  EXPECT_EQ(GxG::cameras->list[1]->scroll->get_x(), PlayState::FRONT_X);
}

// The circling sprites: a turning circle of radius 100 while loading; when
// the loading is done the circle stops, shrinks towards 30 by a tenth of the
// distance for 60 frames, then breathes between 30 and 33; at the start it
// spins at 6 degrees a frame and widens ever faster.
TEST_F(PlayStateTest, TheLoadingSpritesCircleShrinkBreatheAndSpinOut) {
  constexpr double DEGREE = std::numbers::pi / 180;
  game::LoadSubState screen;
  game::LoadAnimationActor sprite(3);
  auto frame = [&] {
    screen.stepActor(sprite);
    sprite.update(1.0 / 60);
  };
  EXPECT_NEAR(sprite.position.get_length(), 100, 1e-9);
  EXPECT_NEAR(sprite.position.get_angle(), 90 * DEGREE, 1e-9);
  frame();
  EXPECT_NEAR(sprite.position.get_angle(), 91.5 * DEGREE, 1e-9);
  EXPECT_NEAR(sprite.position.get_length(), 100, 1e-9);

  sprite.setStandByPhase();
  for (int count = 1; count <= 59; ++count) frame();
  EXPECT_NEAR(sprite.position.get_length(), 30 + 70 * std::pow(0.9, 59), 1e-6);
  EXPECT_NEAR(sprite.position.get_angle(), 91.5 * DEGREE, 1e-9);  // the circle stands still
  std::vector<int> switches;
  for (int count = 60; count <= 150; ++count) {
    const int before = sprite.targetRadius;
    frame();
    if (sprite.targetRadius != before) switches.push_back(count);
  }
  EXPECT_EQ(switches, (std::vector<int>{60, 90, 120, 150}));
  EXPECT_EQ(sprite.targetRadius, 30);

  sprite.setGameStartPhase();
  const double radius = sprite.position.get_length();
  const double angle = sprite.position.get_angle();
  for (int k = 1; k <= 3; ++k) frame();
  EXPECT_NEAR(sprite.position.get_length(), radius + 0.7 + 1.4 + 2.1, 1e-9);
  EXPECT_NEAR(std::remainder(sprite.position.get_angle() - angle, 2 * std::numbers::pi), 18 * DEGREE, 1e-9);
}

TEST_F(PlayStateTest, ThePauseMenuHasResumeButTheGameOverMenuDoesNot) {
  startPlay("stage_1");
  loadAndStart();
  step(5);
  tap(GxKey::ESCAPE);
  step();
  auto* pause = dynamic_cast<PauseSubState*>(play()->subState);
  ASSERT_NE(pause, nullptr);
  EXPECT_EQ(pause->menu->spriteArray.size(), 3u);
  EXPECT_EQ(GxG::cameras->list.size(), 4u);
  EXPECT_EQ(GxG::cameras->list.back()->bgColor, PauseSubState::VEIL_COLOR);
  const int frozen = game::Utility::frameCount;
  step(5);
  EXPECT_EQ(game::Utility::frameCount, frozen);
  tap(GxKey::ESCAPE);  // the pause key resumes
  step(2);
  EXPECT_EQ(play()->subState, nullptr);
  EXPECT_EQ(GxG::cameras->list.size(), 3u);
  EXPECT_GT(game::Utility::frameCount, frozen);

  play()->gameOver(0.03);
  EXPECT_TRUE(play()->pauseForbidden);
  tap(GxKey::ESCAPE);
  EXPECT_EQ(play()->subState, nullptr);
  ASSERT_TRUE(until([this] { return play()->subState != nullptr; }));  // the game over's delay
  step();
  auto* over = dynamic_cast<PauseSubState*>(play()->subState);
  ASSERT_NE(over, nullptr);
  EXPECT_TRUE(over->gameOverIndicator);
  EXPECT_EQ(over->menu->spriteArray.size(), 2u);  // restart, exit
  step(5);
  tap(GxKey::ESCAPE);
  tap(GxKey::X);
  step(2);
  EXPECT_EQ(play()->subState, over);
}

TEST_F(PlayStateTest, GameOverAndClearExcludeEachOther) {
  startPlay("stage_1");
  loadAndStart();
  play()->gameOver(0.03);
  play()->clearStage();
  EXPECT_EQ(play()->resultDisplayer, nullptr);
  ASSERT_TRUE(until([this] { return play()->subState != nullptr; }));  // the game over's delay
  step();
  EXPECT_NE(dynamic_cast<PauseSubState*>(play()->subState), nullptr);

  // The restart clears the ending; then a clear comes first.
  play()->closeSubState();
  play()->restartStage();
  step(2);  // the first step closes the game-over screen
  EXPECT_FALSE(play()->pauseForbidden);
  EXPECT_EQ(game::Utility::frameCount, 1);
  play()->clearStage();
  ASSERT_NE(play()->resultDisplayer, nullptr);
  play()->gameOver(0.03);
  ASSERT_TRUE(until(nothingOut));
  step(2);
  EXPECT_EQ(play()->subState, nullptr);
  EXPECT_EQ(play()->ending, PlayState::Ending::CLEARED);
}

TEST_F(PlayStateTest, ARestartFromThePauseMenuResetsTheRun) {
  startPlay("stage_1");
  loadAndStart();
  step(10);
  play()->gameRecord->killDeath().kills = 5;
  play()->readyToEnd = true;
  tap(GxKey::ESCAPE);
  step(5);
  tap(GxKey::DOWN);  // resume -> restart
  step();
  tap(GxKey::Z);
  ASSERT_TRUE(until([this] { return play()->subState == nullptr; }));  // the fade and the restart's delay
  EXPECT_EQ(GxG::cameras->list.size(), 3u);
  EXPECT_EQ(play()->gameRecord->killDeath().kills, 0);
  EXPECT_EQ(play()->gameRecordWrapper->gameRecord, play()->gameRecord);
  EXPECT_FALSE(play()->readyToEnd);
  EXPECT_LE(game::Utility::frameCount, 2);
}

// ALT+F12 during the pause screen's restart fade, and a game over in the same moment: its timer
// falls due during the leaving fade (no delay) or is still set when the stage is gone. Either way
// the title comes and stays: nothing of the left stage fires later.
TEST_F(PlayStateTest, TimersOfALeftStageNeverFire) {
  for (double delay : {0.0, 0.3}) {
    SCOPED_TRACE(delay);
    startPlay("stage_1");
    loadAndStart();
    step(5);
    // The restart's wait starts after the veil's half-second fade; ALT+F12 leaves first.
    tap(GxKey::ESCAPE);
    step(5);
    tap(GxKey::DOWN);
    step();
    tap(GxKey::Z);
    step(20);
    leave();
    play()->gameOver(delay);
    ASSERT_TRUE(until([this] { return current<game::TitleState>() != nullptr; }));
    // Every timer and completion still out runs (a timer of the stage would reach the destroyed
    // play state), then a few frames more.
    ASSERT_TRUE(until(nothingOut));
    step(3);
    EXPECT_NE(current<game::TitleState>(), nullptr);
    TearDown();
    SetUp();
  }
}

// The pause screen's veil carries the leaving fade: resuming or restarting from it while the stage
// is left keeps the screen, and the title comes.
TEST_F(PlayStateTest, ThePauseScreenStaysWhileTheStageIsLeft) {
  for (int choice : {GxKey::ESCAPE, GxKey::Z}) {  // resume; restart, the first item moved to
    SCOPED_TRACE(choice);
    startPlay("stage_1");
    loadAndStart();
    tap(GxKey::ESCAPE);
    step(5);
    if (choice == GxKey::Z) {
      tap(GxKey::DOWN);
      step();
    }
    leave();
    step(3);
    tap(choice);
    EXPECT_NE(dynamic_cast<PauseSubState*>(play()->subState), nullptr);
    ASSERT_TRUE(until([this] { return current<game::TitleState>() != nullptr; }));
    TearDown();
    SetUp();
  }
}

TEST_F(PlayStateTest, ResultLinesComeAtUpdate180AndEvery20ThenTheStageMayEnd) {
  startPlay("stage_1");
  loadAndStart();
  play()->clearStage();
  EXPECT_TRUE(play()->pauseForbidden);
  std::vector<int> lines;
  int members = play()->length;
  for (int update = 1; update <= 300 && !play()->readyToEnd; ++update) {
    step();
    if (play()->length != members) lines.push_back(update);
    members = play()->length;
    if (play()->readyToEnd) lines.push_back(-update);
  }
  EXPECT_EQ(lines, (std::vector<int>{180, 200, 220, 240, 260, -280}));
  EXPECT_FALSE(play()->resultDisplayer->get_exists());
  tap(GxKey::ESCAPE);  // no pause after the clear
  EXPECT_EQ(play()->subState, nullptr);
  tap(GxKey::Z);
  EXPECT_TRUE(play()->isFadingOut);
  // The fade, then the wait after it, which is real time.
  ASSERT_TRUE(until([this] { return play() == nullptr || play()->_stage->name != "stage_1"; }));
  ASSERT_NE(play(), nullptr);
  EXPECT_EQ(play()->_stage->name, "stage_2");
}

// Where the result lines go: labels at x -190 on their rows, numbers ending
// at x 170 (digits 20 wide), a time as minutes ending at the colon at x 110,
// then two-digit seconds; the
// endless stage has no deaths rows. Current run: 0 kills, 2 deaths; best:
// 123 kills, 0 deaths, 1:15.
TEST_F(PlayStateTest, TheResultLinesAndTheQuestionSitOnTheirRows) {
  struct Number {
    double y, firstDigitX;
    std::size_t digits;
    bool operator==(const Number&) const = default;
  };
  struct Case {
    const char* stage;
    std::vector<double> labelRows;
    std::vector<Number> numbers;
    std::vector<double> colonRows;
    double questionY;
  };
  const std::vector<Number> normalNumbers = {{-230, 150, 1}, {-190, 150, 1}, {-150, 130, 2}, {-150, 90, 1},
                                             {0, 110, 3},    {40, 150, 1},   {80, 130, 2},   {80, 90, 1}};
  const std::vector<Number> endlessNumbers = {{-230, 150, 1}, {-190, 130, 2}, {-190, 90, 1},
                                              {-40, 110, 3},  {0, 130, 2},    {0, 90, 1}};
  for (const Case& c :
       {Case{"stage_1", {-380, -290, -230, -190, -150, -60, 0, 40, 80}, normalNumbers, {-150, 80}, 170},
        Case{"endless_calmness", {-380, -290, -230, -190, -100, -40, 0}, endlessNumbers, {-190, 0}, 90}}) {
    SCOPED_TRACE(c.stage);
    storeBest(c.stage, 123, 4500);
    startPlay(c.stage);
    loadAndStart();
    play()->gameRecord->killDeath().deaths = 2;
    const int before = play()->length;
    play()->clearStage();
    auto* question = openQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->positionY, c.questionY);

    std::vector<double> labelRows, colonRows;
    std::vector<Number> numbers;
    for (int i = before; i < play()->length; ++i) {
      gx::GxBasic* member = play()->members[static_cast<std::size_t>(i)];
      if (auto* number = dynamic_cast<game::NumberSprite*>(member)) {
        ASSERT_FALSE(number->visibleDigitSpriteArray.empty());
        numbers.push_back({number->get_y(), number->visibleDigitSpriteArray.front()->get_x(),
                           number->visibleDigitSpriteArray.size()});
      } else if (auto* text = dynamic_cast<game::TextSprite*>(member)) {
        if (text->get_x() == -190) labelRows.push_back(text->get_y());
        if (text->get_x() == 110) colonRows.push_back(text->get_y());
      }
    }
    EXPECT_EQ(labelRows, c.labelRows);
    EXPECT_EQ(colonRows, c.colonRows);
    EXPECT_EQ(numbers, c.numbers);
    TearDown();
    SetUp();
  }
}

TEST_F(PlayStateTest, WithABestRecordTheQuestionDecidesWhetherItIsOverwritten) {
  // Whether another copy of the game is saving the record's file (it holds the slot's lock) when
  // the question is answered, and until when.
  enum class Other { None, Saving, SavingAsTheGameEnds };
  struct Case {
    const char* what;
    std::vector<int> keys;
    int storedKills;
    Other other;
  };
  const Case cases[] = {
      {"yes", {GxKey::Z}, 9, Other::None},
      {"no", {GxKey::DOWN, GxKey::Z}, 1, Other::None},
      {"cancel", {GxKey::X}, 1, Other::None},
      {"yes while another copy saves", {GxKey::Z}, 9, Other::Saving},
      {"yes, and the game ends while another copy saves", {GxKey::Z}, 9, Other::SavingAsTheGameEnds},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    storeBest("stage_1", 1);
    startPlay("stage_1");
    loadAndStart();
    play()->gameRecord->killDeath().kills = 9;
    play()->clearStage();
    int updates = 0;
    while (play()->subState == nullptr && updates < 400) {
      step();
      ++updates;
    }
    EXPECT_EQ(updates, 360);
    auto* question = dynamic_cast<game::ResultSaveSubState*>(play()->subState);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->positionY, 170);
    game::Menu* answers = answersOf(*question);
    ASSERT_NE(answers, nullptr);
    step(4);
    hostkit::system::FileLock other;
    if (c.other != Other::None) {
      // The other copy saves for longer than this test takes: only its end lets the write go on.
      save::SharedObject::setLockPatience(test_support::kHung);
      other = hostkit::system::FileLock::take((storage / "record.sol.lock").string(), std::chrono::milliseconds(0));
      ASSERT_TRUE(other.held()) << other.failure();
      testing::internal::CaptureStderr();
    }
    for (int k : c.keys) {
      tap(k);
      step();
    }
    if (c.other == Other::None) {
      // The disk answers at once: the question closes in the frame its outcome comes.
      save::SharedObject::waitForWrites();
      step();
    } else {
      // The game goes on with the question open, its answers taking no input, while the write
      // waits for the other copy.
      EXPECT_TRUE(stepUntil([] { return save::SharedObject::writesWaitingForALock() > 0; }));
      step(30);
      EXPECT_EQ(play()->subState, question);
      EXPECT_FALSE(play()->isFadingOut);
      EXPECT_EQ(killsInFile(), 1) << "nothing written while the other copy saves";
      tap(GxKey::DOWN);
      step(4);
      tap(GxKey::X);
      step(4);
      EXPECT_EQ(answers->currentIndex, 0) << "the answers take no input meanwhile";
      EXPECT_EQ(play()->subState, question);
      if (c.other == Other::SavingAsTheGameEnds) {
        // The program ends (a quit, a signal): the write waits no longer and is made.
        save::SharedObject::application_onExit();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("saved without waiting for it"), std::string::npos) << said;
        EXPECT_EQ(killsInFile(), c.storedKills);
        other.release();  // a lock file held open cannot be removed with its folder on Windows
        TearDown();
        SetUp();
        continue;
      }
      other.release();
      EXPECT_TRUE(stepUntil([this] { return play()->isFadingOut; }));
      const std::string said = testing::internal::GetCapturedStderr();
      EXPECT_NE(said.find("waiting for it"), std::string::npos) << said;
    }
    EXPECT_TRUE(play()->isFadingOut);
    EXPECT_EQ(killsInFile(), c.storedKills);
    TearDown();
    SetUp();
  }
}

// A yes to the question is heard in the update that chose it, whether or not
// the record's write then waits, and only then. While another copy of the
// game holds the slot's lock, the write waits, and once it has waited a
// quarter of a second (15 frames) "saving" shows beside the yes, the answers
// taking no key, until the write has ended; a write that waits for no other
// copy shows nothing new.
TEST_F(PlayStateTest, AYesIsHeardAtOnceAndSaysWhileItsWriteWaitsForAnotherCopy) {
  for (bool otherCopySaving : {true, false}) {
    SCOPED_TRACE(otherCopySaving ? "another copy holds the lock" : "no other copy");
    storeBest("stage_1", 1);
    startPlay("stage_1");
    loadAndStart();
    play()->gameRecord->killDeath().kills = 9;
    play()->clearStage();
    auto* question = openQuestion();
    ASSERT_NE(question, nullptr);
    game::Menu* answers = answersOf(*question);
    ASSERT_NE(answers, nullptr);
    std::vector<std::string> sounds;
    game_test::logMenuSounds(*play()->soundOrganizer, sounds);
    step(4);
    save::SharedObject::setLockPatience(test_support::kHung);
    hostkit::system::FileLock other;
    if (otherCopySaving) {
      other = hostkit::system::FileLock::take((storage / "record.sol.lock").string(), std::chrono::milliseconds(0));
      ASSERT_TRUE(other.held()) << other.failure();
    }
    const test_support::QuietStderr quiet;  // "waiting for it"
    key(GxKey::Z, true);
    step();
    key(GxKey::Z, false);
    EXPECT_EQ(sounds, std::vector<std::string>{"decision_sound"}) << "heard as it is chosen";
    EXPECT_EQ(game_test::shownText(*question, "saving"), nullptr);
    if (!otherCopySaving) {
      // The write ends without a sign, however many frames it takes.
      EXPECT_TRUE(test_support::stepUntil([&] { return play()->subState != question; },
                                          [&] {
                                            EXPECT_EQ(game_test::shownText(*question, "saving"), nullptr);
                                            hostkit::app::MainThread::waitAndPump(std::chrono::milliseconds(1));
                                            step();
                                          }));
    } else {
      // No frame until the write waits: the frames after count its wait.
      ASSERT_TRUE(test_support::pumpUntil([] { return save::SharedObject::writesWaitingForALock() > 0; }));
      step(14);
      EXPECT_EQ(game_test::shownText(*question, "saving"), nullptr) << "not yet a quarter of a second";
      step();
      const game::TextSprite* sign = game_test::shownText(*question, "saving");
      ASSERT_NE(sign, nullptr) << "a quarter of a second";
      const game::TextSprite* yes = answers->spriteArray.front();
      EXPECT_EQ(sign->get_y(), yes->get_y()) << "beside the yes";
      EXPECT_GT(sign->get_x(), yes->get_x() + yes->get_width());
      // Keys meanwhile: down, cancel, the decision: nothing takes them.
      for (int k : {GxKey::DOWN, GxKey::X, GxKey::Z}) {
        tap(k);
        step(4);
      }
      step(30);
      EXPECT_EQ(play()->subState, question);
      EXPECT_EQ(answers->currentIndex, 0);
      EXPECT_FALSE(play()->isFadingOut);
      EXPECT_EQ(sounds, std::vector<std::string>{"decision_sound"});
      EXPECT_NE(game_test::shownText(*question, "saving"), nullptr) << "shown while the write waits";
      other.release();
      ASSERT_TRUE(test_support::pumpUntil([this] { return !play()->gameRecordWrapper->savePending(); }));
      EXPECT_EQ(game_test::shownText(*question, "saving"), nullptr) << "gone as the write ends";
      step();
    }
    EXPECT_NE(play()->subState, question);
    EXPECT_TRUE(play()->isFadingOut);
    EXPECT_EQ(sounds, std::vector<std::string>{"decision_sound"}) << "heard once";
    EXPECT_EQ(killsInFile(), 9);
    TearDown();
    SetUp();
  }
}

// A record that cannot be written is said so on the results: under the
// answers after a yes, which asks again, or as the last line when this run's
// record was to be stored as the first one. After a no the stored record
// stays, also in the slot's later writes.
TEST_F(PlayStateTest, ARecordThatCannotBeWrittenIsSaidSoOnTheResults) {
  storeBest("stage_1", 1);
  startPlay("stage_1");
  loadAndStart();
  std::filesystem::remove(storage / "record.sol");
  std::filesystem::create_directories(storage / "record.sol");  // the file cannot be replaced
  play()->gameRecord->killDeath().kills = 9;
  play()->clearStage();
  auto* question = openQuestion();
  ASSERT_NE(question, nullptr);
  EXPECT_FALSE(question->saveFailedLine->get_visible());
  step(4);
  testing::internal::CaptureStderr();
  tap(GxKey::Z);
  EXPECT_TRUE(stepUntil([question] { return question->saveFailedLine->get_visible(); }));
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Could not save the best record: ", 0), 0u);
  step(4);
  EXPECT_EQ(play()->subState, question);
  EXPECT_FALSE(play()->isFadingOut);
  tap(GxKey::DOWN);  // no: the stored record stays
  step();
  tap(GxKey::Z);
  step(2);
  EXPECT_TRUE(play()->isFadingOut);
  // The disk takes writes again: another stage's record is stored beside the stored one.
  std::filesystem::remove(storage / "record.sol");
  storeBest("stage_2", 3);
  EXPECT_EQ(killsInFile("stage_2"), 3);
  EXPECT_EQ(killsInFile(), 1);
  TearDown();
  SetUp();

  // No best record: this run's is stored at once, and that fails. The write
  // is slow: the results wait for its outcome before their last line.
  startPlay("stage_1");
  loadAndStart();
  std::filesystem::create_directories(storage / "record.sol");
  save::SharedObject::holdWrites(true);
  testing::internal::CaptureStderr();
  play()->gameRecordWrapper->saveBestRecordIfAbsent();
  const int before = play()->length;
  play()->clearStage();
  step(400);
  EXPECT_FALSE(play()->readyToEnd);
  EXPECT_TRUE(play()->gameRecordWrapper->savePending());
  save::SharedObject::holdWrites(false);
  ASSERT_TRUE(test_support::pumpUntil([this] { return !play()->gameRecordWrapper->savePending(); }));
  for (int i = 0; i < 400 && !play()->readyToEnd; ++i) step();
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Could not save the best record: ", 0), 0u);
  ASSERT_TRUE(play()->readyToEnd);
  std::vector<std::string> labels;
  for (int i = before; i < play()->length; ++i) {
    if (auto* text = dynamic_cast<game::TextSprite*>(play()->members[static_cast<std::size_t>(i)]))
      labels.push_back(text->name);
  }
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels.back(), "could_not_save");
}

TEST_F(PlayStateTest, EachStageLeadsToItsNextScreen) {
  game::Stages::initialize();  // the shipped table
  auto next = [](const char* stage) { return PlayState::nextStateAfter(*game::Stages::require(stage)); };
  auto afterFirst = next("stage_1");
  ASSERT_NE(dynamic_cast<PlayState*>(afterFirst.get()), nullptr);
  EXPECT_EQ(static_cast<PlayState*>(afterFirst.get())->_stage->name, "stage_2");
  EXPECT_NE(dynamic_cast<game::TitleState*>(next("stage_2").get()), nullptr);  // the demonstration's last stage
  EXPECT_NE(dynamic_cast<game::EndCreditsState*>(next("stage_4").get()), nullptr);
  EXPECT_NE(dynamic_cast<game::TitleState*>(next("endless_calmness").get()), nullptr);
}

TEST_F(PlayStateTest, AStageLackingAPatternIsReportedByName) {
  bloc::parser::Parser::parseLoadedBloc();
  const auto& all = bloc::parser::Parser::patternDictionary;
  EXPECT_NO_THROW(PlayState::checkStagePatterns(*game::Stages::require("stage_1"), all));
  struct Case {
    const char* stage;
    const char* missing;
    const char* file;
  };
  for (Case c : {Case{"stage_1", "1_stage", "bloc_stage_1.yaml"},
                 {"stage_1", "1_boss_3", "bloc_boss_1.yaml"},
                 {"stage_1", "player", "bloc_common.yaml"}}) {
    game::PatternDictionary lacking = all;
    lacking.erase(c.missing);
    try {
      PlayState::checkStagePatterns(*game::Stages::require(c.stage), lacking);
      ADD_FAILURE() << c.missing << " not reported";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("\"") + c.missing + "\""), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << e.what();
    }
  }
}

// A stage that lacks a file or a pattern ends the program while it loads,
// with a message naming what is missing, not when the play first needs it;
// a failed load does not keep the loading screen waiting.
TEST_F(PlayStateTest, AFailingLoadIsReportedWhileTheStageLoads) {
  struct Case {
    const char* stage;
    const char* missing;
    std::function<void()> prepare;
  };
  const Case cases[] = {
      {"stage_1", "assets/data/bloc_no_such_stage.yaml",
       [] {
         std::string table = play_test::STAGES;
         table.replace(table.find("stage_bloc_file: bloc_stage_1"), 29, "stage_bloc_file: bloc_no_such_stage");
         game::Stages::initializeFrom(table);
       }},
      {"stage_1", "\"1_boss_3\"",
       [] {
         for (auto& data : bloc::parser::Parser::loadedYamlDataArray) {
           if (data.path != "assets/data/bloc_boss_1.yaml") continue;
           std::string text = play_test::bossFile();
           text.erase(text.find("  1_boss_3:"), std::string("  1_boss_3:\n    - wait: 100000\n").size());
           data = bloc::parser::Parser::readYaml(data.path, text);
         }
       }},
      {"endless_calmness", "\"endless_calmness_2\"",
       [] {
         Settings::endlessBlocPatternsCountMap = {{"endless_calmness", 2}};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    c.prepare();
    startPlay(c.stage);
    key(GxKey::Z, true);
    std::string message;
    bool whileLoading = false;
    try {  // frames until the load, done on a worker, fails
      until([&] {
        whileLoading = loading() != nullptr;
        return false;
      });
    } catch (const std::exception& e) {
      message = e.what();
    }
    key(GxKey::Z, false);
    EXPECT_NE(message.find(c.missing), std::string::npos) << message;
    EXPECT_TRUE(whileLoading);
    EXPECT_FALSE(bloc::parser::Parser::isLoading);
    if (loading() != nullptr && loading()->phase == LoadingPhase::LOADING) {
      // The failed load is over: the screen goes on to wait for the player, once it has built the
      // trees, where a stage pattern that is missing is reported, still on the loading screen.
      std::string missing;
      try {
        for (int i = 0; i < 100 && loading()->phase == LoadingPhase::LOADING; ++i) step();
      } catch (const std::exception& e) {
        missing = e.what();
      }
      ASSERT_NE(loading(), nullptr);
      if (missing.empty()) {
        EXPECT_EQ(loading()->phase, LoadingPhase::STAND_BY);
      } else {
        EXPECT_NE(missing.find("no pattern"), std::string::npos) << missing;
      }
    }
    TearDown();
    SetUp();
  }
}

TEST_F(PlayStateTest, StageOneWithTheWeakBossAndFireHeldRunsToItsResults) {
  Settings::weakBoss = true;
  startPlay("stage_1");
  key(GxKey::Z, true);  // held from the start to the end
  for (int i = 0; i < 600 && loading() != nullptr; ++i) step();
  ASSERT_EQ(loading(), nullptr);
  int frames = 0;
  while (!play()->readyToEnd && play()->subState == nullptr && frames < 3000) {
    step();
    ++frames;
  }
  key(GxKey::Z, false);
  ASSERT_TRUE(play()->readyToEnd) << "after " << frames << " frames, bosses "
                                  << play()->_enemyArmy->bosses.countLiving() << ", boss time "
                                  << play()->gameRecord->bossTimeRecordFrameCount << ", kills "
                                  << play()->gameRecord->killDeath().kills;
  EXPECT_EQ(play()->ending, PlayState::Ending::CLEARED);
  const auto& record = *play()->gameRecord;
  EXPECT_EQ(record.killDeath().deaths, 0);
  EXPECT_GT(record.bossTimeRecordFrameCount, 600);
  game::GameRecordWrapper reread;
  reread.setStage("stage_1");
  ASSERT_NE(reread.bestGameRecord, nullptr);
  EXPECT_EQ(reread.bestGameRecord->bossTimeRecordFrameCount, record.bossTimeRecordFrameCount);
  EXPECT_EQ(reread.bestGameRecord->killDeath().kills, record.killDeath().kills);
}

}  // namespace

namespace {

class EndlessPlayTest : public play_test::PlayWorld {};

TEST_F(EndlessPlayTest, PauseShowsKillsAndTimeAndTheLastLifeLeadsToTheResults) {
  startPlay("endless_calmness");
  loadAndStart();
  ASSERT_NE(play()->randomEnemyGenerator, nullptr);
  EXPECT_TRUE(play()->gameRecordWrapper->isRecordingBossTime);  // the whole run is timed
  step(30);
  play()->gameRecord->killDeath().kills = 7;
  play()->gameRecord->bossTimeRecordFrameCount = 4500;
  tap(GxKey::ESCAPE);
  step();
  auto* pause = dynamic_cast<PauseSubState*>(play()->subState);
  ASSERT_NE(pause, nullptr);
  // The menu, the two labels, the kill count, minutes, colon and seconds.
  EXPECT_EQ(pause->length, 7);
  auto* seconds = dynamic_cast<game::NumberSprite*>(pause->members.back());
  ASSERT_NE(seconds, nullptr);
  EXPECT_EQ(seconds->visibleDigitSpriteArray.size(), 2u);  // 1:15
  step(5);
  tap(GxKey::ESCAPE);
  step(2);
  ASSERT_EQ(play()->subState, nullptr);

  play()->gameOver(2.0);  // the last life: no game-over screen
  EXPECT_NE(play()->resultDisplayer, nullptr);
  EXPECT_FALSE(play()->gameRecordWrapper->isRecordingBossTime);
  EXPECT_FALSE(play()->randomEnemyGenerator->get_active());
  game::GameRecordWrapper reread;
  reread.setStage("endless_calmness");
  ASSERT_NE(reread.bestGameRecord, nullptr);  // stored at once: none was
  EXPECT_EQ(reread.bestGameRecord->killDeath().kills, 7);

  play()->restartStage();
  EXPECT_EQ(play()->resultDisplayer, nullptr);
  EXPECT_TRUE(play()->randomEnemyGenerator->get_active());
  EXPECT_EQ(play()->randomEnemyGenerator->maxAgentCount, 3);
}

// Endless starts with five spare ships and gives none for enemies shot down.
TEST_F(EndlessPlayTest, FiveSpareShipsAndNoExtraShips) {
  startPlay("endless_calmness");
  loadAndStart();
  step(2);
  auto* ship = dynamic_cast<actor::PlayerAgent*>(play()->getPlayer());
  ASSERT_NE(ship, nullptr);
  EXPECT_EQ(ship->lifeStock, 5);
  ASSERT_FALSE(ship->receiveDamage(1));
  step(actor::PlayerAgent::INVINCIBILITY_FRAMES);
  play()->playerArmy()->killsCount = 30;
  step(15 + 20);  // as long as a ring gaining a diamond would take to show
  EXPECT_EQ(ship->lifeStock, 4);
  EXPECT_EQ(ringShown("player_extend_").rings, 0);
}

// The stage's effects go with the play state that built them: their members
// are destroyed with the state's own, then the set is freed, once, however
// often the state is destroyed. A next stage still waiting behind the fade,
// destroyed before it ever loaded, leaves them alone.
// A game starts with three spare ships. After a hit the ring round the ship
// shows the spare ships left, one diamond each; after the third hit it is
// empty (the next hit ends the game). Thirty enemies shot down add a ship and
// so do a boss's two, each shown by the ring with one diamond more.
TEST_F(PlayStateTest, AfterAHitTheRingShowsTheSpareShipsLeftAndExtraShipsAddToIt) {
  startPlay("stage_1");
  loadAndStart();
  step(2);
  auto* ship = dynamic_cast<actor::PlayerAgent*>(play()->getPlayer());
  ASSERT_NE(ship, nullptr);
  ASSERT_EQ(ship->lifeStock, 3);
  EXPECT_EQ(ringShown("player_").rings, 0);
  for (int left : {2, 1, 0}) {
    ASSERT_FALSE(ship->receiveDamage(1));
    EXPECT_EQ(ship->lifeStock, left);
    step(30 + 20);  // the ring losing a diamond, well into its animation
    const Ring losing = ringShown("player_lost_");
    EXPECT_EQ(losing.rings, 1) << left;
    EXPECT_EQ(losing.diamonds, left) << "the diamond lost is no longer cyan";
    step(40 + 20);  // the ring of what is left
    const Ring life = ringShown("player_life_");
    EXPECT_EQ(life.rings, left == 0 ? 0 : 1) << left;
    EXPECT_EQ(life.diamonds, left);
    step(actor::PlayerAgent::INVINCIBILITY_FRAMES);
  }
  EXPECT_EQ(ringShown("player_").rings, 0);

  struct Gain {
    const char* how;
    std::function<void()> give;
    int ships;
  };
  for (const Gain& gain : {Gain{"thirty enemies shot down", [&] { play()->playerArmy()->killsCount = 30; }, 1},
                           Gain{"a boss phase", [&] { ship->extend(2); }, 3}}) {
    gain.give();
    step();
    EXPECT_EQ(ship->lifeStock, gain.ships) << gain.how;
    step(15 + 60 + 20);  // the ring gaining a diamond, then the ring of spare ships
    const Ring life = ringShown("player_life_");
    EXPECT_EQ(life.rings, 1) << gain.how;
    EXPECT_EQ(life.diamonds, gain.ships) << gain.how;
    step(200);
  }
}

TEST_F(PlayStateTest, TheEffectsGoWithThePlayStateThatBuiltThem) {
  startPlay("stage_1");
  loadAndStart();
  ASSERT_FALSE(game::Effects::all().empty());
  game::Effects::bossDestructionEffect->emit(*bloc::Vector::weak());
  step();

  PlayState waiting;
  waiting.setStage("stage_1");
  waiting.destroy();
  EXPECT_FALSE(game::Effects::all().empty());
  EXPECT_NE(actor::Effects::bossDestructionEffect, &actor::Effects::nullEffect);

  play()->destroy();
  EXPECT_TRUE(game::Effects::all().empty());
  EXPECT_EQ(actor::Effects::bossDestructionEffect, &actor::Effects::nullEffect);
  play()->destroy();  // and once more when the game goes
  EXPECT_TRUE(game::Effects::all().empty());
}

}  // namespace

namespace {

// Stage 1 of the shipped stage table, from its real pattern files read by the
// pattern loader as the game reads them, with the weak boss, fire held from
// the loading screen on and the pattern language's random numbers from a
// fixed seed.
class RealStageOneTest : public play_test::PlayWorld {
 protected:
  void SetUp() override {
    PlayWorld::SetUp();
    game::Stages::initialize();
    bloc::parser::Parser::reset();
    bloc::parser::Report::setListener([this](const bloc::parser::DroppedItem& item) {
      reports.push_back(item.file + ": " + item.pattern + ": " + item.message);
    });
    Settings::weakBoss = true;
  }
  void TearDown() override {
    bloc::parser::Report::setListener({});
    bloc::BlocMath::setRandomSource({});
    PlayWorld::TearDown();
  }

  struct Run {
    std::string ending = "none";  // "game over" or "cleared"
    int frame = 0;                // the play frame in which the run ended
    int kills = 0;
    int deaths = 0;
    int bossTime = 0;
    // With spare lives: the steps in which the ship gained one ship, and two.
    int gainsOfOne = 0;
    int gainsOfTwo = 0;
    bool operator==(const Run&) const = default;
  };

  // Plays until the run ends; with `spareLives` the ship never runs out of
  // lives (it still loses them), so the run lasts until the boss is defeated:
  // it is given one spare ship before every step, so that what a step adds
  // shows.
  Run play(bool spareLives) {
    std::mt19937 random(20261216);
    bloc::BlocMath::setRandomSource([&random] { return static_cast<std::uint32_t>(random()); });
    startPlay("stage_1");
    key(GxKey::Z, true);
    Run run;
    if (!until([this] { return loading() == nullptr; })) {
      ADD_FAILURE() << "the loading screen never closed";
      return run;
    }
    for (int frames = 0; play()->ending == PlayState::Ending::NONE && frames < 30000; ++frames) {
      auto* ship = spareLives ? dynamic_cast<actor::PlayerAgent*>(play()->getPlayer()) : nullptr;
      if (ship != nullptr) ship->lifeStock = 1;
      step();
      if (ship != nullptr && ship->lifeStock == 2) ++run.gainsOfOne;
      if (ship != nullptr && ship->lifeStock == 3) ++run.gainsOfTwo;
    }
    bloc::BlocMath::setRandomSource({});
    if (play()->ending != PlayState::Ending::NONE)
      run.ending = play()->ending == PlayState::Ending::GAME_OVER ? "game over" : "cleared";
    run.frame = game::Utility::frameCount;
    run.kills = play()->gameRecord->killDeath().kills;
    run.deaths = play()->gameRecord->killDeath().deaths;
    run.bossTime = play()->gameRecord->bossTimeRecordFrameCount;
    return run;
  }

  PlayState* play() const { return PlayWorld::play(); }

  std::vector<std::string> reports;
};

TEST_F(RealStageOneTest, FireHeldFromTheStartEndsTheSameWayEveryTimeForOneSeed) {
  const Run first = play(false);
  ASSERT_NE(first.ending, "none") << "the stage never ended";
  EXPECT_GT(first.kills, 0);
  if (first.ending == "game over") {
    // The game-over screen follows after its two seconds; nothing was stored.
    ASSERT_TRUE(until([this] { return dynamic_cast<PauseSubState*>(play()->subState) != nullptr; }));
    EXPECT_TRUE(static_cast<PauseSubState*>(play()->subState)->gameOverIndicator);
    game::GameRecordWrapper reread;
    reread.setStage("stage_1");
    EXPECT_EQ(reread.bestGameRecord, nullptr);
  } else {
    EXPECT_TRUE(until([this] { return play()->readyToEnd; }));
  }
  key(GxKey::Z, false);
  for (const std::string& report : reports) ADD_FAILURE() << report;

  TearDown();
  SetUp();
  const Run second = play(false);
  EXPECT_EQ(second.ending, first.ending);
  EXPECT_EQ(second.frame, first.frame);
  EXPECT_EQ(second, first) << "kills " << first.kills << "/" << second.kills << ", deaths " << first.deaths << "/"
                           << second.deaths;
}

TEST_F(RealStageOneTest, AShipThatKeepsItsLastLifeDefeatsTheBossAndItsRecordIsStored) {
  const Run run = play(true);
  ASSERT_EQ(run.ending, "cleared") << "after " << run.frame << " frames, boss time " << run.bossTime;
  EXPECT_GT(run.bossTime, 0);
  EXPECT_GT(run.kills, 0);
  // One extra ship for every 30 enemies shot down; two after each of the
  // boss's phases but the last (it has five).
  EXPECT_EQ(run.gainsOfOne, run.kills / 30) << run.kills << " kills";
  EXPECT_EQ(run.gainsOfTwo, 4);
  // The results run to their end: no best record was stored, so none is shown and no question asked.
  ASSERT_TRUE(until([this] { return play()->readyToEnd; }));
  EXPECT_EQ(play()->subState, nullptr);
  key(GxKey::Z, false);
  for (const std::string& report : reports) ADD_FAILURE() << report;

  game::GameRecordWrapper reread;
  reread.setStage("stage_1");
  ASSERT_NE(reread.bestGameRecord, nullptr);
  EXPECT_EQ(reread.bestGameRecord->killDeath().kills, run.kills);
  EXPECT_EQ(reread.bestGameRecord->killDeath().deaths, run.deaths);
  EXPECT_EQ(reread.bestGameRecord->bossTimeRecordFrameCount, run.bossTime);
}

}  // namespace
