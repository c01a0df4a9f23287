// The title screen over its live demonstration, driven frame by frame with
// keys: the wait before it starts, the ship and its bullets, the activation of
// the main menu, every menu's choices, back and cancel, and the start of play.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "actor/ActorArmy.h"
#include "actor/ActorSprite.h"
#include "bloc/parser/Parser.h"
#include "game/BulletHellDemonstrationState.h"
#include "game/CreditsSubState.h"
#include "game/Menu.h"
#include "game/PlayState.h"
#include "game/Settings.h"
#include "game/SettingsSubState.h"
#include "game/SoundAsset.h"
#include "game/SoundOrganizer.h"
#include "game/Stages.h"
#include "game/TextSprite.h"
#include "game/TitleState.h"
#include "game/Utility.h"
#include "game_world.h"
#include "gx/GxCamera.h"
#include "gx/GxSprite.h"
#include "gx/animation/GxAnimationController.h"
#include "gx/graphics/GxGraphic.h"
#include "gx/input/GxKey.h"
#include "gx/math/GxPoint.h"
#include "hostkit/app/MainThread.h"
#include "support/pump_until.h"

namespace {

using bloc::parser::Parser;
using game::Menu;
using game::TitleState;
using game::Utility;
using gx::input::GxKey;
using hostkit::app::MainThread;

// Notes the sounds the title plays instead of playing them.
class SoundLog : public game::AbstractSoundAsset {
 public:
  SoundLog(std::string id, std::vector<std::string>& log) : id(std::move(id)), log(log) {}
  void play() override { log.push_back(id); }
  std::string id;
  std::vector<std::string>& log;
};

class TitleTest : public game_test::GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    Parser::reset();
    game::Stages::initialize();
    awaitLoads();  // nothing left running by an earlier test
    start([] { return std::make_unique<TitleState>(); });
  }
  void TearDown() override {
    awaitLoads();  // a started stage loads its music
    game::Stages::stageMap.clear();
    Parser::reset();
    GameWorld::TearDown();
  }

  TitleState* title() const { return current<TitleState>(); }

  // Both background loads of the title are over; no frame runs meanwhile.
  void awaitLoads() {
    test_support::pumpUntil(
        [] { return !Parser::isLoading && !Utility::loadingMusic && game::SoundOrganizer::pendingMusicLoads() == 0; });
  }
  // The title up to its live main menu, with its sounds logged.
  void reachMainMenu() {
    ASSERT_TRUE(until([this] { return title() != nullptr && !title()->waiting; }));
    for (const char* id : {"cursor_move_sound", "decision_sound"}) {
      logs.push_back(std::make_unique<SoundLog>(id, sounds));
      title()->soundOrganizer->soundMap[id] = logs.back().get();
    }
    ASSERT_TRUE(until([this] { return title()->menu->isWaitingInput; }));
  }
  void press(int code) {
    stage->dispatchKey(true, game_test::keyCodes(code));
    frame();
    stage->dispatchKey(false, game_test::keyCodes(code));
    frame();
  }
  // A key, then the frames until the menu that comes next reads input.
  void choose(int code, Menu* next) {
    press(code);
    frames(3);
    ASSERT_TRUE(next->isWaitingInput);
  }
  static std::string text(const game::TextSprite& sprite) { return *sprite.get_graphic()->key; }
  std::string pattern() const { return title()->agent->adapter.globalElement().pattern().toString(); }
  static std::vector<bool> shown(const Menu& menu) {
    std::vector<bool> result;
    for (const game::TextSprite* item : menu.spriteArray) result.push_back(item->get_visible());
    return result;
  }
  // Centre of a menu's first item.
  static double centre(const Menu& menu) {
    const game::TextSprite* item = menu.spriteArray.front();
    return item->get_x() + item->get_width() / 2;
  }
  // Takes every bullet out of play (between frames, so none is waiting to be born).
  void clearBullets() {
    for (actor::Bullet* b : title()->actorArmy->bullets.members)
      if (b->get_exists()) b->kill();
  }
  int liveBullets() const {
    int count = 0;
    for (actor::Bullet* b : title()->actorArmy->bullets.members) count += b->get_exists() ? 1 : 0;
    return count;
  }

  std::vector<std::string> sounds;
  std::vector<std::unique_ptr<SoundLog>> logs;
};

TEST_F(TitleTest, WaitsThenStartsTheDemonstrationCentredOnTheScreen) {
  frame();
  TitleState* t = title();
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->waiting);
  EXPECT_EQ(t->musicName, "title_bgm");
  // Background of the screen size, centred on (0, 0), and the camera on it.
  ASSERT_NE(t->background, nullptr);
  EXPECT_EQ(t->background->get_width(), 1920);
  EXPECT_EQ(t->background->get_x(), -960);
  EXPECT_EQ(t->background->get_y(), -540);
  EXPECT_EQ(gx::GxG::camera->scroll->get_x(), -320);
  EXPECT_EQ(gx::GxG::camera->scroll->get_y(), -240);
  // One ship and 1024 bullets, none in play yet; no menu before the start.
  EXPECT_EQ(t->actorArmy->agents.length, 1);
  EXPECT_EQ(t->actorArmy->bullets.length, 1024);
  EXPECT_EQ(t->agent, nullptr);
  EXPECT_EQ(t->menu, nullptr);

  // Nothing else loads: the wait ends in the next step.
  frame();
  EXPECT_FALSE(t->waiting);
  ASSERT_NE(t->agent, nullptr);
  ASSERT_NE(t->menu, nullptr);
  EXPECT_EQ(t->agent->position.get_y(), -70);
  EXPECT_FALSE(t->menu->isWaitingInput);
  EXPECT_EQ(shown(*t->menu), (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(shown(*t->modeSelectionMenu), (std::vector<bool>{false, false, false}));
  for (game::TextSprite* item : t->menu->spriteArray) EXPECT_EQ(item->animation->get_frameIndex(), 0);
  ASSERT_NE(t->logo, nullptr);
  EXPECT_DOUBLE_EQ(t->logo->get_y() + t->logo->get_height() / 2, -370);
  // The low frame-rate notice, placed on the logo's icon, is drawn over it.
  const auto& drawn = t->members;
  const auto at = [&drawn](gx::GxBasic* member) {
    return std::find(drawn.begin(), drawn.end(), member) - drawn.begin();
  };
  ASSERT_NE(t->lowFpsSprite, nullptr);
  EXPECT_LT(at(t->logo), at(t->lowFpsSprite));
  EXPECT_LT(at(t->lowFpsSprite), std::ssize(drawn));
}

// The program decodes these images on workers while it starts: they must be the ones the
// title's first frame with its logo draws, in the settings' language.
TEST_F(TitleTest, TheImagesDecodedAheadAreThoseOfItsFirstFrame) {
  frames(2);
  TitleState* t = title();
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->logo, nullptr);
  const auto drawn = [t] {
    std::vector<std::string> images;
    for (gx::GxSprite* sprite : std::initializer_list<gx::GxSprite*>{t->background, t->logo})
      images.push_back(sprite->get_graphic()->assetsKey.value_or("none"));
    for (game::TextSprite* item : t->menu->spriteArray)
      if (item->get_visible()) images.push_back(item->get_graphic()->assetsKey.value_or("none"));
    return images;
  };
  EXPECT_EQ(TitleState::imagesShownFirst(), drawn());
  game::Settings::languageCode = "ja";
  t->resetTextSprites();
  EXPECT_EQ(TitleState::imagesShownFirst(), drawn());
  EXPECT_EQ(TitleState::imagesShownFirst().back(), "assets/images/texts/quit_ja.png");
  game::Settings::languageCode = "en";
}

TEST_F(TitleTest, TheWaitLastsWhileEarlierMusicLoads) {
  Utility::loadingMusic = true;  // a load of the previous screen
  frames(5);
  ASSERT_NE(title(), nullptr);
  EXPECT_TRUE(title()->waiting);
  Utility::loadingMusic = false;
  frames(2);
  EXPECT_FALSE(title()->waiting);
}

TEST_F(TitleTest, MainMenuWakesOnlyOnceMusicIsLoadedAndFocusesStart) {
  ASSERT_TRUE(until([this] { return title() != nullptr && !title()->waiting; }));
  awaitLoads();
  ASSERT_TRUE(title()->menuActivationIndicator);
  Utility::loadingMusic = true;  // as though the track were still decoding
  frames(5);
  EXPECT_FALSE(title()->menu->isWaitingInput);
  EXPECT_EQ(title()->agent->adapter.globalElement().hasPattern, false);
  Utility::loadingMusic = false;
  frame();
  EXPECT_FALSE(title()->menuActivationIndicator);
  EXPECT_TRUE(title()->musicStarted);
  EXPECT_EQ(title()->menu->currentIndex, 0);
  EXPECT_EQ(title()->menu->spriteArray[0]->animation->get_frameIndex(), 1);
  EXPECT_EQ(pattern(), "title_play");
  frames(3);
  EXPECT_TRUE(title()->menu->isWaitingInput);
}

TEST_F(TitleTest, TheShipFiresAndItsBulletsFadeAway) {
  reachMainMenu();
  frames(200);
  const int live = liveBullets();
  EXPECT_GT(live, 0);
  for (actor::Bullet* b : title()->actorArmy->bullets.members) {
    if (!b->get_exists()) continue;
    EXPECT_LE(b->properFrameCount, 89);
    if (b->properFrameCount <= 80) {
      EXPECT_EQ(b->get_alpha(), 1);
    }
  }
  // The ship stands still and turns by one degree per frame.
  const double before = title()->agent->rotationAngle();
  frame();
  EXPECT_NEAR(title()->agent->rotationAngle() - before, bloc::Utility::TO_RADIANS, 1e-9);
  EXPECT_DOUBLE_EQ(title()->agent->position.get_x(), 0);
  EXPECT_DOUBLE_EQ(title()->agent->position.get_y(), -70);
}

// Every item previews its own pattern, and every one of them fires.
TEST_F(TitleTest, EveryItemPreviewsItsPattern) {
  reachMainMenu();
  struct Case {
    Menu* TitleState::*menu;
    int index;
    const char* pattern;
  };
  const Case cases[] = {
      {&TitleState::menu, 0, "title_play"},
      {&TitleState::menu, 1, "title_config"},
      {&TitleState::menu, 2, "title_credits"},
      {&TitleState::menu, 3, "title_quit"},
      {&TitleState::modeSelectionMenu, 0, "title_mode_normal"},
      {&TitleState::modeSelectionMenu, 1, "title_mode_endless"},
      {&TitleState::modeSelectionMenu, 2, "title_back"},
      {&TitleState::stageSelectionMenu, 0, "title_stage_1"},
      {&TitleState::stageSelectionMenu, 1, "title_stage_2"},
      {&TitleState::stageSelectionMenu, 2, "title_stage_3"},
      {&TitleState::stageSelectionMenu, 3, "title_stage_4"},
      {&TitleState::stageSelectionMenu, 4, "title_back"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    (title()->*c.menu)->setCursor(c.index);
    EXPECT_EQ(pattern(), c.pattern);
    EXPECT_EQ(title()->agent->adapter.gunCount(), 1u);  // nothing of the previous preview goes on
    clearBullets();
    frames(100);
    EXPECT_GT(liveBullets(), 0);
  }
  EXPECT_TRUE(sounds.empty());  // a focus by the screen plays no cursor sound
}

TEST_F(TitleTest, StartNormalOneStartsTheFirstStage) {
  reachMainMenu();
  choose(GxKey::ENTER, title()->modeSelectionMenu);
  EXPECT_FALSE(title()->menu->isWaitingInput);
  EXPECT_EQ(pattern(), "title_mode_normal");
  EXPECT_EQ(title()->modeTextSprite->animation->get_frameIndex(), 1);
  frames(20);  // the slides are over
  EXPECT_DOUBLE_EQ(centre(*title()->menu), -500);
  EXPECT_DOUBLE_EQ(centre(*title()->modeSelectionMenu), 0);
  EXPECT_EQ(shown(*title()->menu), (std::vector<bool>{false, false, false, false}));
  EXPECT_DOUBLE_EQ(title()->modeTextSprite->get_x(), -280);
  EXPECT_DOUBLE_EQ(title()->modeTextSprite->get_alpha(), 1);

  choose(GxKey::ENTER, title()->stageSelectionMenu);
  EXPECT_EQ(pattern(), "title_stage_1");
  frames(20);
  EXPECT_DOUBLE_EQ(centre(*title()->modeSelectionMenu), -500);
  EXPECT_DOUBLE_EQ(centre(*title()->stageSelectionMenu), 0);
  EXPECT_DOUBLE_EQ(title()->modeTextSprite->get_x(), -700);
  EXPECT_DOUBLE_EQ(title()->stageTextSprite->get_x(), -200);
  EXPECT_FALSE(title()->modeTextSprite->get_visible());

  press(GxKey::ENTER);
  EXPECT_EQ(sounds, (std::vector<std::string>{"decision_sound", "decision_sound", "decision_sound"}));
  EXPECT_FALSE(title()->stageSelectionMenu->isWaitingInput);
  EXPECT_EQ(title()->transitionWaitDuration, 0);
  ASSERT_TRUE(until([this] { return current<game::PlayState>() != nullptr; }));
  EXPECT_EQ(current<game::PlayState>()->_stage->name, "stage_1");
}

TEST_F(TitleTest, EndlessStartsTheCalmEndlessStage) {
  reachMainMenu();
  choose(GxKey::ENTER, title()->modeSelectionMenu);
  press(GxKey::DOWN);
  EXPECT_EQ(pattern(), "title_mode_endless");
  press(GxKey::Z);
  ASSERT_TRUE(until([this] { return current<game::PlayState>() != nullptr; }));
  EXPECT_EQ(current<game::PlayState>()->_stage->name, "endless_calmness");
  EXPECT_EQ(sounds, (std::vector<std::string>{"decision_sound", "cursor_move_sound", "decision_sound"}));
}

TEST_F(TitleTest, StagesThreeAndFourAreRefused) {
  reachMainMenu();
  choose(GxKey::ENTER, title()->modeSelectionMenu);
  choose(GxKey::ENTER, title()->stageSelectionMenu);
  Menu* stages = title()->stageSelectionMenu;
  for (int index : {2, 3}) {
    SCOPED_TRACE(index);
    while (stages->currentIndex != index) press(GxKey::DOWN);
    sounds.clear();
    press(GxKey::ENTER);
    EXPECT_EQ(sounds, std::vector<std::string>{"cursor_move_sound"});
    EXPECT_FALSE(stages->isWaitingInput);
    frames(3);
    EXPECT_TRUE(stages->isWaitingInput);  // takes input again three frames later
    EXPECT_EQ(stages->currentIndex, index);
    EXPECT_EQ(pattern(), index == 2 ? "title_stage_3" : "title_stage_4");
  }
  frames(60);
  EXPECT_NE(title(), nullptr);
  EXPECT_FALSE(title()->isFadingOut);
}

TEST_F(TitleTest, BackAndCancelReturnOneMenu) {
  reachMainMenu();
  // Cancel does nothing in the main menu.
  press(GxKey::X);
  EXPECT_TRUE(sounds.empty());
  EXPECT_TRUE(title()->menu->isWaitingInput);

  struct Step {
    const char* name;
    std::vector<int> keys;  // from the stage menu back to the mode menu
  };
  for (const Step& step : {Step{"back", {GxKey::UP, GxKey::ENTER}}, Step{"cancel", {GxKey::X}}}) {
    SCOPED_TRACE(step.name);
    choose(GxKey::ENTER, title()->modeSelectionMenu);
    choose(GxKey::ENTER, title()->stageSelectionMenu);
    sounds.clear();
    for (int key : step.keys) press(key);
    EXPECT_EQ(sounds.back(), "cursor_move_sound");
    frames(3);
    EXPECT_TRUE(title()->modeSelectionMenu->isWaitingInput);
    EXPECT_FALSE(title()->stageSelectionMenu->isWaitingInput);
    EXPECT_EQ(title()->modeSelectionMenu->currentIndex, 0);
    EXPECT_EQ(pattern(), "title_mode_normal");
    frames(20);
    EXPECT_DOUBLE_EQ(centre(*title()->stageSelectionMenu), 500);
    EXPECT_DOUBLE_EQ(centre(*title()->modeSelectionMenu), 0);
    EXPECT_DOUBLE_EQ(title()->modeTextSprite->get_x(), -280);
    EXPECT_DOUBLE_EQ(title()->stageTextSprite->get_x(), 300);
    EXPECT_FALSE(title()->stageTextSprite->get_visible());

    // And from the mode menu back to the main menu.
    sounds.clear();
    for (int key : step.keys) press(key);
    EXPECT_EQ(sounds.back(), "cursor_move_sound");
    frames(3);
    EXPECT_TRUE(title()->menu->isWaitingInput);
    EXPECT_EQ(title()->menu->currentIndex, 0);
    EXPECT_EQ(pattern(), "title_play");
    frames(20);
    EXPECT_DOUBLE_EQ(centre(*title()->menu), 0);
    EXPECT_DOUBLE_EQ(centre(*title()->modeSelectionMenu), 500);
    EXPECT_DOUBLE_EQ(title()->modeTextSprite->get_x(), 220);
    EXPECT_EQ(shown(*title()->menu), (std::vector<bool>{true, true, true, true}));
  }
}

// Quit fades the title to black in a quarter second before it asks the
// application to end (the whole run is in tests/main); without an
// application the title simply stays.
TEST_F(TitleTest, QuitFadesToBlackFirst) {
  reachMainMenu();
  press(GxKey::UP);  // wraps to "quit"
  ASSERT_EQ(title()->menu->currentIndex, 3);
  press(GxKey::ENTER);
  gx::GxCamera* camera = gx::GxG::camera;
  EXPECT_EQ(camera->_fxFadeColor, 0xFF000000u);
  EXPECT_FALSE(camera->_fxFadeIn);
  EXPECT_DOUBLE_EQ(camera->_fxFadeDuration, 0.25);
  EXPECT_FALSE(camera->_fxFadeCompleted);
  frames(16);
  EXPECT_TRUE(camera->_fxFadeCompleted);
  EXPECT_NE(title(), nullptr);
  EXPECT_FALSE(title()->menu->isWaitingInput);
}

TEST_F(TitleTest, SettingsOpenOverTheFrozenTitleAndHandBackTheMenu) {
  reachMainMenu();
  press(GxKey::DOWN);
  EXPECT_EQ(pattern(), "title_config");
  press(GxKey::ENTER);
  auto* settings = dynamic_cast<game::SettingsSubState*>(title()->subState);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(sounds, (std::vector<std::string>{"cursor_move_sound", "decision_sound"}));
  const int frameCount = title()->agent->properFrameCount;
  frames(3);
  EXPECT_EQ(title()->agent->properFrameCount, frameCount);  // the demonstration is frozen
  EXPECT_FALSE(title()->menu->isWaitingInput);

  // A language chosen there shows at once on the title's texts too.
  press(GxKey::LEFT);
  ASSERT_EQ(game::Settings::languageCode, "de");
  EXPECT_EQ(text(*title()->menu->spriteArray[0]), "assets/images/texts/start_de.png");
  EXPECT_EQ(text(*title()->modeTextSprite), "assets/images/texts/mode_de.png");
  // Leaving without saving keeps it: nothing was ever saved, so no language comes back.
  press(GxKey::X);
  EXPECT_EQ(title()->subState, nullptr);
  EXPECT_EQ(text(*title()->menu->spriteArray[0]), "assets/images/texts/start_de.png");
  frames(2);
  EXPECT_TRUE(title()->menu->isWaitingInput);
  EXPECT_EQ(title()->menu->currentIndex, 1);
  EXPECT_GT(title()->agent->properFrameCount, frameCount);
}

TEST_F(TitleTest, CreditsOpenOverTheTitleAndCloseAfterTheLastPage) {
  reachMainMenu();
  press(GxKey::UP);
  press(GxKey::UP);
  EXPECT_EQ(pattern(), "title_credits");
  press(GxKey::ENTER);
  ASSERT_NE(dynamic_cast<game::CreditsSubState*>(title()->subState), nullptr);
  for (int page = 0; page < 2 && title()->subState != nullptr; ++page) {
    frames(10);
    press(GxKey::Z);
  }
  EXPECT_EQ(title()->subState, nullptr);
  frames(2);
  EXPECT_TRUE(title()->menu->isWaitingInput);
  EXPECT_EQ(title()->menu->currentIndex, 2);
}

TEST_F(TitleTest, TextsFollowALanguageChange) {
  reachMainMenu();
  const game::TextSprite* start = title()->menu->spriteArray[0];
  const double width = start->get_width();
  const double centreBefore = start->get_x() + width / 2;
  game::Settings::languageCode = "ja";
  title()->resetTextSprites();
  game::Settings::languageCode = "en";
  EXPECT_NE(start->get_width(), width);  // the Japanese picture
  EXPECT_DOUBLE_EQ(start->get_x() + start->get_width() / 2, centreBefore);
  EXPECT_EQ(start->animation->get_frameIndex(), 1);
}

// A second title finds the patterns loaded and is told so at once; a title
// left while its patterns still load is not told at all.
TEST_F(TitleTest, ATitleLeftWhileItsPatternsLoadMissesOnlyTheirArrival) {
  ASSERT_TRUE(until([this] { return title() != nullptr && !title()->waiting; }));
  frames(2);  // the wait's sub-state is gone
  ASSERT_TRUE(Parser::isLoading);
  TitleState* first = title();
  stage->dispatchKey(true, game_test::keyCodes(GxKey::ALT, true));
  stage->dispatchKey(true, game_test::keyCodes(GxKey::F12, true));
  // No completion arrives until the first title is gone.
  frame();
  ASSERT_TRUE(first->isFadingOut);
  for (int i = 0; i < 120 && title() == first; ++i) frame();
  stage->dispatchKey(false, game_test::keyCodes(GxKey::F12, true));
  stage->dispatchKey(false, game_test::keyCodes(GxKey::ALT));
  ASSERT_NE(title(), nullptr);
  ASSERT_NE(title(), first);
  frames(3);
  EXPECT_TRUE(title()->waiting);  // the first title's load is still running
  awaitLoads();
  frames(2);
  EXPECT_FALSE(title()->waiting);
  EXPECT_TRUE(title()->menuActivationIndicator);  // told inside its startState
  EXPECT_FALSE(Parser::isLoading);
  ASSERT_TRUE(until([this] { return title()->menu->isWaitingInput; }));
  EXPECT_EQ(pattern(), "title_play");
}

TEST_F(TitleTest, AMissingPatternLeavesTheShipIdle) {
  reachMainMenu();
  Parser::patternDictionary.erase("title_config");
  title()->menu->setCursor(1);
  EXPECT_FALSE(title()->agent->adapter.globalElement().hasPattern);
  clearBullets();
  frames(60);
  EXPECT_EQ(liveBullets(), 0);
}

}  // namespace
