// The settings screen driven by keys through the real loop: every row's value
// with its limits and sounds, the restart notice, the full-screen switch behind
// its fade, reset, saving against a temporary slot folder and one that cannot be
// written, leaving without saving, and its own camera; and a walk of every row
// that finds a text without its picture or a value that is not saved.

#include "game/SettingsSubState.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/GameState.h"
#include "game/Menu.h"
#include "game/NumberSprite.h"
#include "game/SavingSign.h"
#include "game/Settings.h"
#include "game/SoundAsset.h"
#include "game/SoundOrganizer.h"
#include "game/TextSprite.h"
#include "game/UserInput.h"
#include "game_world.h"
#include "gx/GxCamera.h"
#include "gx/graphics/GxGraphic.h"
#include "gx/input/GxGamepadAnalogStick.h"
#include "gx/input/GxGamepadManager.h"
#include "gx/input/GxKey.h"
#include "gx/system/frontEnds/CameraFrontEnd.h"
#include "hostkit/app/MainThread.h"
#include "hostkit/system/FileLock.h"
#include "save/SharedObject.h"
#include "scene/ui/GameInput.h"
#include "settings_screen_support.h"
#include "support/quiet_stderr.h"
#include "support/virtual_pad.h"

namespace {

using game::Settings;
using game::SettingsItem;
using game::SettingsSubState;
using game_test::TitleHost;
using gx::GxG;
using gx::input::GxKey;

class SettingsScreenTest : public game_test::GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    Settings::languageCode = "en";
    beforeStart();
    start([] { return std::make_unique<TitleHost>(); });
    frame();
    host = current<TitleHost>();
    ASSERT_NE(host, nullptr);
    open();
  }

  virtual void beforeStart() {}

  void open() {
    auto overlay = std::make_unique<SettingsSubState>();
    overlay->setParentState(host)->setUserInput(host->userInput);
    screen = overlay.get();
    host->openSubState(std::move(overlay));
    frame();  // installed and created at the end of this step
    host->sounds.clear();
  }

  // A key pressed for one step, released, and the menus' three-step pause after a decision.
  void press(int code, int after = 4) {
    stage->dispatchKey(true, game_test::keyCodes(code));
    frame();
    stage->dispatchKey(false, game_test::keyCodes(code));
    frames(after);
  }
  void press(int code, int times, int after) {
    for (int i = 0; i < times; ++i) press(code, after);
  }
  // The cursor from the top down to row `row` (the menu counts its pause first).
  void toRow(int row) {
    frames(3);
    for (int i = 0; i < row; ++i) press(GxKey::DOWN);
    host->sounds.clear();
  }
  bool _open() const { return host->subState == screen && screen != nullptr; }
  static std::string shown(const gx::GxSprite* sprite) {
    const auto* graphic = sprite->get_graphic();
    return graphic != nullptr && graphic->key ? *graphic->key : std::string();
  }
  std::filesystem::path slotFile() const { return storage / "settings.sol"; }
  // The outcome of the save asked for: the writer's end, the start of a frame
  // that hands it to the screen, and the menus' pause after it.
  void awaitSave() {
    ASSERT_TRUE(test_support::pumpUntil([] { return save::SharedObject::writesPending() == 0; }));
    hostkit::app::MainThread::pump();
    frames(4);
  }

  void TearDown() override {
    GameWorld::TearDown();
    Settings::languageCode = "en";
  }

  TitleHost* host = nullptr;
  SettingsSubState* screen = nullptr;
};

TEST_F(SettingsScreenTest, OpensWithTheStoredValuesOnItsOwnCamera) {
  EXPECT_EQ(screen->musicVolumeValue, 100);
  EXPECT_EQ(screen->soundEffectVolumeValue, 100);
  EXPECT_EQ(screen->row(SettingsItem::HighSpeed).number->visibleDigitSpriteArray.size(), 1u);
  EXPECT_EQ(shown(screen->row(SettingsItem::Language).text), "assets/images/texts/language_code.png");
  EXPECT_EQ(shown(screen->row(SettingsItem::Fullscreen).text), "assets/images/texts/yes.png");
  EXPECT_EQ(shown(screen->row(SettingsItem::ScreenSize).text), "assets/images/texts/1920x1080.png");
  EXPECT_FALSE(screen->screenSizeRequiresRestartSprite->get_visible());
  EXPECT_EQ(screen->currentItem, SettingsItem::Language);
  // Row 0's brackets show, every other bracket hides.
  EXPECT_TRUE(screen->row(SettingsItem::Language).bracketLeft->get_visible());
  EXPECT_FALSE(screen->row(SettingsItem::MusicVolume).bracketLeft->get_visible());
  EXPECT_FALSE(screen->row(SettingsItem::FrameRate).bracketRight->get_visible());
  // The value column: texts centred on x 190, numbers ending there.
  EXPECT_DOUBLE_EQ(
      screen->row(SettingsItem::Language).text->get_x() + screen->row(SettingsItem::Language).text->get_width() / 2,
      190);
  EXPECT_EQ(screen->menu->spriteArray.size(), 12u);
  EXPECT_EQ(screen->menu->spriteArray[4]->get_y(), 2998);
  EXPECT_EQ(screen->menu->spriteArray[11]->get_y(), 3390);
  EXPECT_EQ(screen->gamepadMenu->spriteArray[4]->get_y(), 2938);
  EXPECT_FALSE(screen->saveFailedSprite->get_visible());

  // Its own white camera on top, centred on (0, 3000).
  ASSERT_NE(screen->camera(), nullptr);
  EXPECT_EQ(GxG::cameras->list.back(), screen->camera());
  EXPECT_EQ(screen->camera()->bgColor, 0xFFFFFFFFu);
  EXPECT_EQ(screen->camera()->scroll->get_x(), -GxG::width / 2.0);
  EXPECT_EQ(screen->camera()->scroll->get_y(), 3000 - GxG::height / 2.0);
}

// One row changed by left and right: the presses, then what the settings and
// the screen show, and the sounds played.
struct RowCase {
  const char* name;
  int row;
  std::vector<int> keys;
  std::function<void(SettingsSubState&)> check;
  std::vector<std::string> sounds;
};

TEST_F(SettingsScreenTest, LeftAndRightChangeEachRowWithinItsLimits) {
  const std::string cursor = "cursor_move_sound", decision = "decision_sound";
  const std::vector<RowCase> cases = {
      {"music at 100: right does nothing, left steps down",
       1,
       {GxKey::RIGHT, GxKey::LEFT},
       [](SettingsSubState& s) {
         EXPECT_EQ(s.musicVolumeValue, 95);
         EXPECT_DOUBLE_EQ(Settings::musicVolume, 0.95);
         EXPECT_TRUE(Settings::playMusic);
       },
       {cursor}},
      {"music down to 0 switches music off; left at 0 is silent", 1, std::vector<int>(21, GxKey::LEFT),
       [](SettingsSubState& s) {
         EXPECT_EQ(s.musicVolumeValue, 0);
         EXPECT_EQ(Settings::musicVolume, 0);
         EXPECT_FALSE(Settings::playMusic);
       },
       std::vector<std::string>(20, cursor)},
      {"effects step with the decision sound",
       2,
       {GxKey::LEFT, GxKey::LEFT, GxKey::RIGHT},
       [](SettingsSubState& s) {
         EXPECT_EQ(s.soundEffectVolumeValue, 95);
         EXPECT_DOUBLE_EQ(Settings::soundEffectVolume, 0.95);
       },
       {decision, decision, decision}},
      {"high speed stops at 15 but still redraws and sounds", 4, std::vector<int>(7, GxKey::RIGHT),
       [](SettingsSubState&) { EXPECT_EQ(Settings::highSpeed, 15); }, std::vector<std::string>(7, cursor)},
      {"low speed stops at 1", 5, std::vector<int>(3, GxKey::LEFT),
       [](SettingsSubState&) { EXPECT_EQ(Settings::lowSpeed, 1); }, std::vector<std::string>(3, cursor)},
      {"frame rate alternates and applies at once",
       8,
       {GxKey::LEFT},
       [](SettingsSubState&) {
         EXPECT_EQ(Settings::framerate, 30);
         EXPECT_EQ(GxG::drawFramerate, 30);
       },
       {cursor}},
      {"gamepad settings, reset and exits take no left or right",
       3,
       {GxKey::LEFT, GxKey::RIGHT},
       [](SettingsSubState& s) { EXPECT_EQ(s.currentItem, SettingsItem::Other); },
       {}},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    Settings::resetToDefault();
    GxG::set_drawFramerate(60);
    host->closeSubState();
    frame();
    open();
    toRow(c.row);
    for (int key : c.keys) press(key, 1);
    c.check(*screen);
    EXPECT_EQ(host->sounds, c.sounds);
  }
  // A volume from a saved value off the grid stops short of the ends.
  host->closeSubState();
  frame();
  Settings::set_musicVolume(0.33);
  open();
  EXPECT_EQ(screen->musicVolumeValue, 33);
  toRow(1);
  press(GxKey::LEFT, 8, 1);
  EXPECT_EQ(screen->musicVolumeValue, 3);
  press(GxKey::RIGHT, 25, 1);
  EXPECT_EQ(screen->musicVolumeValue, 98);
  // A percent made from the factor stays the same percent when reopened.
  Settings::set_musicVolume(0.29);
  host->closeSubState();
  frame();
  open();
  EXPECT_EQ(screen->musicVolumeValue, 29);
}

TEST_F(SettingsScreenTest, ScreenSizeCyclesWithTheRestartNotice) {
  toRow(7);
  const std::vector<std::string> order = {"720x960", "1728x1080", "1440x1080", "720x1280", "1920x1080"};
  for (const std::string& size : order) {
    press(GxKey::RIGHT, 1);
    EXPECT_EQ(Settings::getScreenSizeString(Settings::screenSizeAfterRestart), size);
    EXPECT_EQ(shown(screen->row(SettingsItem::ScreenSize).text), "assets/images/texts/" + size + ".png");
    EXPECT_EQ(screen->screenSizeRequiresRestartSprite->get_visible(), size != "1920x1080") << size;
  }
  press(GxKey::LEFT, 1);
  EXPECT_EQ(Settings::screenSizeAfterRestart, game::ScreenSize::Size720x1280);
  EXPECT_EQ(Settings::screenSize, game::ScreenSize::Size1920x1080);  // the running size stays
}

TEST_F(SettingsScreenTest, LanguageReloadsEveryTextHereAndOnTheTitle) {
  // The full-screen text shows "no" first: a change of language keeps "no".
  toRow(6);
  press(GxKey::RIGHT, 1);
  frames(30);
  ASSERT_FALSE(Settings::fullscreen);
  press(GxKey::UP, 6, 4);
  ASSERT_EQ(screen->menu->currentIndex, 0);
  host->sounds.clear();

  press(GxKey::LEFT, 1);
  EXPECT_EQ(Settings::languageCode, "de");
  EXPECT_EQ(host->textResets, 1);
  EXPECT_EQ(host->sounds, std::vector<std::string>{"cursor_move_sound"});
  EXPECT_EQ(shown(screen->row(SettingsItem::Language).text), "assets/images/texts/language_code_de.png");
  EXPECT_EQ(shown(screen->row(SettingsItem::Fullscreen).text), "assets/images/texts/no_de.png");
  EXPECT_EQ(shown(screen->menu->spriteArray[0]), "assets/images/texts/language_de.png");
  EXPECT_EQ(shown(screen->gamepadMenu->spriteArray[0]), "assets/images/texts/button_fire_de.png");
  EXPECT_EQ(shown(screen->screenSizeRequiresRestartSprite), "assets/images/texts/reboot_required_de.png");
  press(GxKey::RIGHT, 1);
  press(GxKey::RIGHT, 1);
  EXPECT_EQ(Settings::languageCode, "ja");
}

TEST_F(SettingsScreenTest, FullScreenSwitchesBehindABlackFade) {
  toRow(6);
  const bool before = Settings::fullscreen;
  GxG::set_fullscreen(before);
  press(GxKey::RIGHT, 0);
  EXPECT_EQ(Settings::fullscreen, !before);
  EXPECT_EQ(shown(screen->row(SettingsItem::Fullscreen).text),
            before ? "assets/images/texts/no.png" : "assets/images/texts/yes.png");
  EXPECT_FALSE(screen->waitingInput);
  EXPECT_EQ(screen->camera()->_fxFadeColor, 0xFF000000u);
  // No input while the screen is black: neither a cursor move nor a value change.
  press(GxKey::DOWN, 0);
  press(GxKey::LEFT, 0);
  EXPECT_EQ(screen->menu->currentIndex, 6);
  EXPECT_EQ(Settings::fullscreen, !before);
  const auto state = [&] { return stage->get_displayState() == scene::display::StageDisplayState::FULL_SCREEN; };
  EXPECT_EQ(state(), before);
  frames(20);  // the 0.3 s fade out has ended
  EXPECT_TRUE(screen->waitingInput);
  EXPECT_EQ(state(), !before);
  EXPECT_TRUE(screen->camera()->_fxFadeIn);
  frames(15);
  EXPECT_TRUE(screen->camera()->_fxFadeCompleted);
  press(GxKey::DOWN);
  EXPECT_EQ(screen->menu->currentIndex, 7);
}

TEST_F(SettingsScreenTest, ResetGivesTheDefaultsAndSavesNothing) {
  Settings::languageCode = "ru";
  Settings::highSpeed = 4;
  Settings::fireButtonID = 5;
  Settings::fullscreen = false;
  Settings::framerate = 30;
  Settings::screenSizeAfterRestart = game::ScreenSize::Size720x960;
  Settings::set_musicVolume(0.2);
  host->closeSubState();
  frame();
  open();
  EXPECT_TRUE(screen->screenSizeRequiresRestartSprite->get_visible());
  toRow(9);
  press(GxKey::Z);
  EXPECT_EQ(Settings::highSpeed, 9);
  EXPECT_EQ(Settings::fireButtonID, 0);
  EXPECT_TRUE(Settings::fullscreen);
  EXPECT_EQ(Settings::framerate, 60);
  EXPECT_EQ(GxG::drawFramerate, 60);
  EXPECT_EQ(Settings::musicVolume, 1);
  EXPECT_EQ(screen->musicVolumeValue, 100);
  EXPECT_EQ(Settings::languageCode, "ru");
  EXPECT_EQ(shown(screen->row(SettingsItem::Fullscreen).text), "assets/images/texts/yes_ru.png");
  EXPECT_FALSE(screen->screenSizeRequiresRestartSprite->get_visible());
  EXPECT_EQ(stage->get_displayState(), scene::display::StageDisplayState::FULL_SCREEN);
  EXPECT_EQ(screen->camera()->_fxFlashColor, 0xC0FFFFFFu);
  EXPECT_EQ(host->sounds, std::vector<std::string>{"cursor_move_sound"});
  EXPECT_FALSE(std::filesystem::exists(slotFile()));
  // The menu takes input again.
  press(GxKey::DOWN);
  EXPECT_EQ(screen->menu->currentIndex, 10);
}

TEST_F(SettingsScreenTest, SaveAndExitWritesTheSlotAndCloses) {
  toRow(1);
  press(GxKey::LEFT, 1);
  press(GxKey::DOWN, 9, 4);
  ASSERT_EQ(screen->menu->currentIndex, 10);
  host->sounds.clear();
  gx::GxCamera* own = screen->camera();
  press(GxKey::Z, 1);
  awaitSave();
  EXPECT_EQ(host->subState, nullptr);
  EXPECT_EQ(host->sounds, std::vector<std::string>{"decision_sound"});
  EXPECT_TRUE(std::find(GxG::cameras->list.begin(), GxG::cameras->list.end(), own) == GxG::cameras->list.end());
  ASSERT_TRUE(std::filesystem::exists(slotFile()));
  // What a later run reads.
  Settings::musicVolume = 1;
  Settings::load();
  EXPECT_DOUBLE_EQ(Settings::musicVolume, 0.95);
}

TEST_F(SettingsScreenTest, ASlotThatCannotBeWrittenKeepsTheScreenOpen) {
  // A folder where the slot file should go: the file cannot be replaced.
  std::filesystem::create_directories(slotFile());
  toRow(10);
  testing::internal::CaptureStderr();
  press(GxKey::Z);
  awaitSave();
  const std::string reason = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(_open());
  // The player is told: a line beside the row in the current language, the
  // sound a cancel makes, and the reason on the standard error.
  EXPECT_TRUE(screen->saveFailedSprite->get_visible());
  EXPECT_EQ(shown(screen->saveFailedSprite), "assets/images/texts/could_not_save.png");
  EXPECT_EQ(host->sounds, (std::vector<std::string>{"decision_sound", "cursor_move_sound"}));
  EXPECT_EQ(reason.rfind("Could not save the settings: ", 0), 0u) << reason;
  EXPECT_GT(reason.size(), std::string("Could not save the settings: \n").size()) << reason;
  Settings::languageCode = "de";
  screen->resetTextSprites();
  EXPECT_EQ(shown(screen->saveFailedSprite), "assets/images/texts/could_not_save_de.png");
  EXPECT_EQ(shown(screen->savingSign), "assets/images/texts/saving_de.png");
  // The menu takes input again; leaving without saving still works.
  press(GxKey::DOWN);
  EXPECT_EQ(screen->menu->currentIndex, 11);
  host->sounds.clear();
  press(GxKey::Z, 1);
  EXPECT_EQ(host->subState, nullptr);
  EXPECT_EQ(host->sounds, std::vector<std::string>{"cursor_move_sound"});
}

// While another copy of the game is in the middle of saving the settings (it
// holds the slot's lock), "save and exit" waits for it without holding the
// game up: the frames go on with the screen open, its menu taking no input.
// Once the other copy has saved, this one's change goes into what it wrote,
// and the screen closes.
TEST_F(SettingsScreenTest, SaveAndExitGoesOnWhileAnotherCopyIsSaving) {
  toRow(1);
  press(GxKey::LEFT, 1);  // music 100 % -> 95 %
  press(GxKey::DOWN, 9, 4);
  ASSERT_EQ(screen->menu->currentIndex, 10);
  host->sounds.clear();
  // The write waits on the other copy, however slowly this machine runs, not on the clock.
  save::SharedObject::setLockPatience(test_support::kHung);
  hostkit::system::FileLock other =
      hostkit::system::FileLock::take((storage / "settings.sol.lock").string(), std::chrono::milliseconds(0));
  ASSERT_TRUE(other.held()) << other.failure();
  testing::internal::CaptureStderr();
  press(GxKey::Z, 10);
  // The frames go on until the write waits for the other copy, and after.
  ASSERT_TRUE(
      test_support::stepUntil([] { return save::SharedObject::writesWaitingForALock() > 0; }, [this] { frame(); }));
  frames(10);
  EXPECT_TRUE(_open());
  EXPECT_FALSE(std::filesystem::exists(slotFile())) << "nothing written while the other copy saves";
  EXPECT_EQ(host->sounds, std::vector<std::string>{"decision_sound"}) << "heard as it was chosen";
  press(GxKey::UP);
  EXPECT_EQ(screen->menu->currentIndex, 10) << "the menu takes no input meanwhile";
  {
    std::ofstream(slotFile(), std::ios::binary) << "oy12:languageCodey2:jag";  // the other copy's save
  }
  other.release();
  awaitSave();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(host->subState, nullptr);
  EXPECT_EQ(host->sounds, std::vector<std::string>{"decision_sound"});
  EXPECT_NE(said.find("waiting for it"), std::string::npos) << said;
  save::SharedObject::reset();
  Settings::languageCode = "en";
  Settings::load();
  EXPECT_EQ(Settings::languageCode, "ja");
  EXPECT_DOUBLE_EQ(Settings::musicVolume, 0.95);
}

// "Save and exit" is heard in the update that chose it, whether or not the save
// then waits. While another copy of the game holds the slot's lock, the save
// waits, and once it has waited a quarter of a second (15 frames) "saving"
// shows beside the row, the menu taking no key, until the save has ended; a
// save that waits for no other copy shows nothing new.
TEST_F(SettingsScreenTest, SaveAndExitIsHeardAtOnceAndSaysWhileItWaitsForAnotherCopy) {
  for (bool otherCopySaving : {true, false}) {
    SCOPED_TRACE(otherCopySaving ? "another copy holds the lock" : "no other copy");
    if (!_open()) open();
    toRow(1);
    press(GxKey::LEFT, 1);  // music 5 % lower: a change to write
    press(GxKey::DOWN, 9, 4);
    ASSERT_EQ(screen->menu->currentIndex, 10);
    host->sounds.clear();
    const double rowY = screen->menu->spriteArray[10]->get_y();
    save::SharedObject::setLockPatience(test_support::kHung);
    hostkit::system::FileLock other;
    if (otherCopySaving) {
      other = hostkit::system::FileLock::take((storage / "settings.sol.lock").string(), std::chrono::milliseconds(0));
      ASSERT_TRUE(other.held()) << other.failure();
    }
    const test_support::QuietStderr quiet;  // "waiting for it"
    stage->dispatchKey(true, game_test::keyCodes(GxKey::Z));
    frame();
    stage->dispatchKey(false, game_test::keyCodes(GxKey::Z));
    EXPECT_EQ(host->sounds, std::vector<std::string>{"decision_sound"}) << "heard as it is chosen";
    EXPECT_EQ(game_test::shownText(*screen, "saving"), nullptr);
    if (!otherCopySaving) {
      // The frames go on as the game's do, each after the completions due: the save ends
      // without a sign, however many frames its write takes.
      EXPECT_TRUE(test_support::stepUntil([this] { return !_open(); },
                                          [this] {
                                            hostkit::app::MainThread::waitAndPump(std::chrono::milliseconds(1));
                                            EXPECT_EQ(game_test::shownText(*screen, "saving"), nullptr);
                                            frame();
                                          }));
    } else {
      // No frame until the write waits: the frames after count its wait.
      ASSERT_TRUE(test_support::pumpUntil([] { return save::SharedObject::writesWaitingForALock() > 0; }));
      frames(14);
      EXPECT_EQ(game_test::shownText(*screen, "saving"), nullptr) << "not yet a quarter of a second";
      frame();
      const game::TextSprite* sign = game_test::shownText(*screen, "saving");
      ASSERT_NE(sign, nullptr) << "a quarter of a second";
      EXPECT_EQ(shown(sign), "assets/images/texts/saving.png");
      EXPECT_EQ(sign->get_y(), rowY) << "beside the row";
      EXPECT_GT(sign->get_x(), screen->menu->spriteArray[10]->get_x() + screen->menu->spriteArray[10]->get_width());
      // Keys meanwhile: up, cancel, the decision: nothing takes them.
      press(GxKey::UP);
      press(GxKey::X);
      press(GxKey::Z);
      frames(30);
      EXPECT_TRUE(_open());
      EXPECT_EQ(screen->menu->currentIndex, 10);
      EXPECT_EQ(host->sounds, std::vector<std::string>{"decision_sound"});
      EXPECT_NE(game_test::shownText(*screen, "saving"), nullptr) << "shown while the save waits";
      other.release();
      ASSERT_TRUE(test_support::pumpUntil([] { return save::SharedObject::writesPending() == 0; }));
      hostkit::app::MainThread::pump();  // the outcome
      EXPECT_EQ(game_test::shownText(*screen, "saving"), nullptr) << "gone as the save ends";
      frame();
    }
    EXPECT_FALSE(_open());
    EXPECT_EQ(host->sounds, std::vector<std::string>{"decision_sound"}) << "heard once";
    ASSERT_TRUE(std::filesystem::exists(slotFile()));
  }
}

TEST_F(SettingsScreenTest, LeavingWithoutSavingPutsTheSavedValuesBack) {
  // Saved once: music at 50 %.
  Settings::set_musicVolume(0.5);
  ASSERT_TRUE(Settings::flush());
  host->closeSubState();
  frame();
  open();
  const bool fullscreen = Settings::fullscreen;
  frames(3);
  press(GxKey::LEFT, 1);  // language en -> de
  ASSERT_EQ(Settings::languageCode, "de");
  press(GxKey::DOWN);
  press(GxKey::LEFT, 3, 1);  // music 35 %
  press(GxKey::DOWN, 5, 4);
  press(GxKey::RIGHT, 0);  // full screen
  frames(40);
  ASSERT_EQ(Settings::fullscreen, !fullscreen);
  host->sounds.clear();
  const int resets = host->textResets;

  press(GxKey::X, 1);  // cancel
  EXPECT_EQ(host->subState, nullptr);
  EXPECT_DOUBLE_EQ(Settings::musicVolume, 0.5);
  EXPECT_EQ(Settings::fullscreen, fullscreen);
  EXPECT_EQ(stage->get_displayState() == scene::display::StageDisplayState::FULL_SCREEN, fullscreen);
  // The saved language.
  EXPECT_EQ(Settings::languageCode, "en");
  EXPECT_EQ(host->textResets, resets + 1);
  EXPECT_EQ(host->sounds, std::vector<std::string>{"cursor_move_sound"});
}

// Full screen saved, and a window for this run from the command line: the screen shows the window.
// Leaving without saving leaves the window, also after the player switched the mode here, and the
// saved setting stays as it was.
TEST_F(SettingsScreenTest, LeavingWithoutSavingKeepsTheModeTheCommandLineGave) {
  Settings::fullscreen = true;
  ASSERT_TRUE(Settings::flush());
  Settings::fullscreenForThisRun = false;
  GxG::set_fullscreen(false);
  const auto fullscreen = [&] { return stage->get_displayState() == scene::display::StageDisplayState::FULL_SCREEN; };
  for (bool switched : {false, true}) {
    SCOPED_TRACE(switched ? "switched on the screen" : "not switched");
    if (host->subState != nullptr) {
      host->closeSubState();
      frame();
    }
    open();
    toRow(6);
    EXPECT_EQ(shown(screen->row(SettingsItem::Fullscreen).text), "assets/images/texts/no.png");
    if (switched) {
      press(GxKey::RIGHT, 40);
      ASSERT_TRUE(fullscreen());
    }
    press(GxKey::X, 1);  // cancel
    EXPECT_EQ(host->subState, nullptr);
    EXPECT_FALSE(fullscreen());
    EXPECT_TRUE(Settings::fullscreen);
    EXPECT_EQ(Settings::fullscreenForThisRun, false);
  }
}

// A slot that holds no language gives none back: the new one stays for the
// run, while the other settings return to their defaults.
TEST_F(SettingsScreenTest, LeavingWithoutSavingKeepsTheNewLanguageWhenNothingWasSaved) {
  ASSERT_FALSE(std::filesystem::exists(slotFile()));
  frames(3);
  press(GxKey::RIGHT, 1);
  ASSERT_EQ(Settings::languageCode, "ja");
  press(GxKey::DOWN);
  press(GxKey::LEFT, 3, 1);  // music 70 %
  ASSERT_LT(Settings::musicVolume, 1);
  press(GxKey::X, 1);  // cancel: exit without saving
  EXPECT_EQ(host->subState, nullptr);
  EXPECT_EQ(Settings::languageCode, "ja");
  EXPECT_DOUBLE_EQ(Settings::musicVolume, 1);
}

TEST_F(SettingsScreenTest, ClosingRemovesItsOwnCameraNotTheLastOne) {
  gx::GxCamera* own = screen->camera();
  gx::GxCamera later;
  GxG::cameras->add(&later);
  frames(3);
  press(GxKey::X);
  EXPECT_EQ(host->subState, nullptr);
  const auto& list = GxG::cameras->list;
  EXPECT_TRUE(std::find(list.begin(), list.end(), own) == list.end());
  EXPECT_TRUE(std::find(list.begin(), list.end(), &later) != list.end());
  GxG::cameras->remove(&later, false);
}

TEST_F(SettingsScreenTest, CancelDoesNothingDuringTheButtonAssignment) {
  toRow(3);
  press(GxKey::Z);
  EXPECT_EQ(screen->currentItem, SettingsItem::Gamepad);
  EXPECT_EQ(host->sounds, std::vector<std::string>{"cursor_move_sound"});
  EXPECT_EQ(screen->gamepadMenu->currentIndex, 0);
  press(GxKey::X);
  EXPECT_TRUE(_open());
  // Without a gamepad the keyboard still reaches "ok_narrow".
  press(GxKey::DOWN, 4, 4);
  press(GxKey::Z);
  EXPECT_EQ(screen->currentItem, SettingsItem::Other);
  EXPECT_EQ(screen->menu->currentIndex, 3);
  EXPECT_EQ(screen->gamepadMenu->isWaitingInput, false);
}

// The same screen with a virtual controller plugged in (SDL's virtual joystick
// behind the display kit's game input).
class SettingsGamepadTest : public SettingsScreenTest {
 protected:
  void beforeStart() override {
    // The pad is read while no window has the keyboard's focus: a drawing test earlier in the
    // program may have left a hidden window, and SDL drops pad input for unfocused programs.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    input = std::make_unique<scene::ui::GameInput>();
    scene::ui::GameInput::setCurrent(input.get());
    device = attachVirtualPad("Settings Pad");
    ASSERT_GE(device, 0) << SDL_GetError();
    pump();
  }
  void TearDown() override {
    SettingsScreenTest::TearDown();
    scene::ui::GameInput::setCurrent(nullptr);
    input.reset();
    if (device >= 0) SDL_JoystickDetachVirtual(device);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
  }
  void pump() {
    SDL_JoystickUpdate();
    SDL_Event event;
    while (SDL_PollEvent(&event)) input->handleEvent(event);
  }
  // A controller button held for one step, then released.
  void pad(SDL_GameControllerButton button, int after = 4) {
    SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(joystick, nullptr);
    SDL_JoystickSetVirtualButton(joystick, button, 1);
    pump();
    frame();
    SDL_JoystickSetVirtualButton(joystick, button, 0);
    pump();
    frames(after);
  }

  std::unique_ptr<scene::ui::GameInput> input;
  int device = -1;
};

TEST_F(SettingsGamepadTest, ButtonsAreAssignedFromThePad) {
  ASSERT_NE(GxG::gamepads->lastActive, nullptr);
  using ID = gx::input::GxGamepadLogicalID;
  toRow(3);
  // Entering with the pad's fire button assigns fire to itself again.
  pad(SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(screen->currentItem, SettingsItem::Gamepad);
  EXPECT_EQ(Settings::fireButtonID, ID::A);
  EXPECT_EQ(host->sounds, (std::vector<std::string>{"cursor_move_sound", "cursor_move_sound"}));

  // The directional pad only moves the cursor.
  pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(screen->gamepadMenu->currentIndex, 1);
  EXPECT_EQ(Settings::cancelButtonID, ID::B);
  // Fire pressed on "button_cancel": cancel takes the fire button.
  pad(SDL_CONTROLLER_BUTTON_A);
  EXPECT_EQ(Settings::cancelButtonID, ID::A);
  ASSERT_EQ(screen->buttonSprite(1)->visibleDigitSpriteArray.size(), 1u);

  // "ok_narrow" refuses while fire and cancel share a button, silently.
  press(GxKey::DOWN, 3, 4);
  ASSERT_EQ(screen->gamepadMenu->currentIndex, 4);
  host->sounds.clear();
  press(GxKey::Z);
  EXPECT_EQ(screen->currentItem, SettingsItem::Gamepad);
  EXPECT_TRUE(host->sounds.empty());

  // Cancel gets Y; focus and pause may share X.
  press(GxKey::UP, 3, 4);
  pad(SDL_CONTROLLER_BUTTON_Y);
  EXPECT_EQ(Settings::cancelButtonID, ID::Y);
  press(GxKey::DOWN);
  pad(SDL_CONTROLLER_BUTTON_X);
  press(GxKey::DOWN);
  pad(SDL_CONTROLLER_BUTTON_X);
  EXPECT_EQ(Settings::focusButtonID, ID::X);
  EXPECT_EQ(Settings::pauseButtonID, ID::X);
  press(GxKey::DOWN);
  host->sounds.clear();
  press(GxKey::Z);
  EXPECT_EQ(screen->currentItem, SettingsItem::Other);
  EXPECT_EQ(screen->menu->currentIndex, 3);
  EXPECT_EQ(host->sounds, std::vector<std::string>{"cursor_move_sound"});
  // Back in the main menu the pad's new cancel button leaves without saving.
  pad(SDL_CONTROLLER_BUTTON_Y);
  EXPECT_EQ(host->subState, nullptr);
}

// Every row of both menus as the screen lists them. Its text and what it shows
// beside it are pictures in every language; a value row changed and saved,
// then changed again without saving, shows the saved value after a new start
// has read the slot file. So a setting added to the screen without its
// pictures, or without its key in the slot, fails here.
TEST_F(SettingsGamepadTest, EveryRowHasItsPicturesAndEveryValueRowIsSaved) {
  // The pictures a row shows beside its text: a text's, or a number's digits.
  const auto beside = [](const game::Menu& menu, size_t index) {
    std::vector<std::string> pictures;
    const game::Menu::Objects& objects = menu.connectedObjectsArray[index];
    if (!objects) return pictures;
    for (const game::Togglable* object : *objects) {
      if (const auto* text = dynamic_cast<const game::TextSprite*>(object)) pictures.push_back(shown(text));
      if (const auto* number = dynamic_cast<const game::NumberSprite*>(object))
        for (const gx::GxSprite* digit : number->visibleDigitSpriteArray) pictures.push_back(shown(digit));
    }
    return pictures;
  };
  const auto expectPictures = [](const std::vector<std::string>& pictures, const std::string& what) {
    for (const std::string& picture : pictures)
      EXPECT_EQ(picture.rfind("assets/images/texts/", 0), 0u) << what << " shows " << picture;
  };
  const auto menus = [this] { return std::vector<game::Menu*>{screen->menu, screen->gamepadMenu}; };

  for (const std::string& language : Settings::languageCodeArray) {
    Settings::languageCode = language;
    screen->resetTextSprites();
    for (const game::Menu* menu : menus()) {
      for (size_t i = 0; i < menu->spriteArray.size(); ++i) {
        const std::string what = menu->spriteArray[i]->name + " in " + language;
        expectPictures({shown(menu->spriteArray[i])}, what);
        expectPictures(beside(*menu, i), what);
      }
    }
  }

  // A new start from the slot file alone, with the screen opened again.
  const auto newStart = [this] {
    host->closeSubState();
    frame();
    save::SharedObject::reset();
    save::SharedObject::setStorageDirectory(storage.string() + "/");
    Settings::resetToDefault();
    Settings::languageCode = "en";
    Settings::load();
    GxG::set_fullscreen(Settings::fullscreen);
    GxG::set_drawFramerate(Settings::framerate);
    open();
  };
  // Each value row from the defaults: changed on the screen (left on the main
  // menu, a pad button in the button assignment), saved, changed again, and
  // read back by a new start: the saved value is shown.
  const auto walk = [&](size_t menuIndex, const std::function<void(size_t row, bool again)>& change) {
    const size_t rows = menus()[menuIndex]->spriteArray.size();
    for (size_t row = 0; row < rows; ++row) {
      std::filesystem::remove(slotFile());
      newStart();
      const game::Menu& menu = *menus()[menuIndex];
      const std::string name = menu.spriteArray[row]->name;
      const std::vector<std::string> before = beside(menu, row);
      if (before.empty()) continue;
      change(row, false);
      const std::vector<std::string> changed = beside(*menus()[menuIndex], row);
      EXPECT_NE(changed, before) << name << " changes";
      expectPictures(changed, name + " changed");
      ASSERT_TRUE(Settings::flush()) << name;
      change(row, true);
      EXPECT_NE(beside(*menus()[menuIndex], row), changed) << name << " changes again";
      newStart();
      EXPECT_EQ(beside(*menus()[menuIndex], row), changed) << name << " after a new start";
    }
  };
  walk(0, [this](size_t row, bool again) {
    if (!again) toRow(static_cast<int>(row));
    press(GxKey::LEFT, 1);
    frames(40);  // past the full-screen switch's fade
  });
  const auto& items = screen->menu->spriteArray;
  const auto found = std::find_if(items.begin(), items.end(),
                                  [](const game::TextSprite* item) { return item->name == "gamepad_settings"; });
  ASSERT_NE(found, items.end());
  const int assignment = static_cast<int>(found - items.begin());
  walk(1, [&](size_t row, bool again) {
    if (!again) {
      toRow(assignment);
      press(GxKey::Z);
      ASSERT_EQ(screen->currentItem, SettingsItem::Gamepad);
      press(GxKey::DOWN, static_cast<int>(row), 4);
      ASSERT_EQ(screen->gamepadMenu->currentIndex, static_cast<int>(row));
    }
    // Buttons bound by none of the defaults.
    pad(again ? SDL_CONTROLLER_BUTTON_RIGHTSHOULDER : SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  });
}

}  // namespace
