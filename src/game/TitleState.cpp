/*
 * Builds the title's logo, labels and menus over the demonstration and turns the player's choices
 * into slides, overlays, a stage start or the end of the program. startState creates the menus
 * through initializeMenus, all of them inactive; onLoadedBloc raises a flag, and update wakes the
 * main menu once that flag is up and no music is loading. From then on the callbacks given to the
 * menus are in control: they call the show and back methods, which pass the input on through
 * switchMenus and move the labels alongside. The menu and label pointers are null until
 * initializeMenus has run.
 */
#include "game/TitleState.h"

#include "actor/ActorSprite.h"
#include "bloc/Utility.h"
#include "bloc/parser/Parser.h"
#include "game/CreditsSubState.h"
#include "game/Menu.h"
#include "game/PlayState.h"
#include "game/Settings.h"
#include "game/SettingsSubState.h"
#include "game/SoundOrganizer.h"
#include "game/TextSprite.h"
#include "game/UserInput.h"
#include "game/Utility.h"
#include "gx/GxCamera.h"
#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "gx/GxSprite.h"
#include "gx/GxSubState.h"
#include "hostkit/app/Application.h"

namespace game {

namespace {

using gx::GxG;

constexpr double kQuitFadeDuration = 0.25;
// Left edges of the labels: hidden on the right, shown, gone to the left.
constexpr double kModeLabelHidden = 220, kModeLabelShown = -280, kModeLabelGone = -700;
constexpr double kStageLabelHidden = 300, kStageLabelShown = -200;
// The main menu's items (their text images), top to bottom.
constexpr const char* kMainMenuItems[] = {"start", "settings", "credits", "quit"};

// Slides every item of the menu so that its centre ends at x, fading it in
// or out on the way.
void slide(Menu& menu, double centre, bool show) {
  for (TextSprite* item : menu.spriteArray) {
    if (show) {
      item->fadeIn();
    } else {
      item->fadeOut();
    }
    // move takes a left edge, so each item gets its own from its width: for centre 500 and width
    // 120 it is 440.
    item->move(centre - item->get_width() / 2);
  }
}

void slideLabel(TextSprite& label, double left, bool show) {
  if (show) {
    label.fadeIn();
  } else {
    label.fadeOut();
  }
  label.move(left);
}

}  // namespace

std::vector<std::string> TitleState::imagesShownFirst() {
  // Needs the settings to be read already, since the language decides the paths; decodeTitleAhead
  // therefore initializes them first. The item paths come from the same imagePath the sprites load
  // by, so the images decoded ahead are the ones shown.
  std::vector<std::string> images{backgroundImage(), LOGO};
  for (const char* item : kMainMenuItems) images.push_back(TextSprite::imagePath(item, Settings::languageCode));
  return images;
}

TitleState::TitleState(int maxSize) : BulletHellDemonstrationState(maxSize) {}

TitleState::~TitleState() = default;

void TitleState::create() {
  musicName = "title_bgm";
  agentPositionY = AGENT_POSITION_Y;
  BulletHellDemonstrationState::create();
}

void TitleState::startState() {
  BulletHellDemonstrationState::startState();
  auto sprite = std::make_unique<gx::GxSprite>(0, 0);
  sprite->loadGraphic(std::string(LOGO));
  sprite->setPosition(-sprite->get_width() / 2, LOGO_CENTRE_Y - sprite->get_height() / 2);
  sprite->set_antialiasing(Settings::antialiasing);
  logo = add(std::move(sprite));
  // The low frame-rate notice sits on the logo's icon: drawn after it, on top.
  if (lowFpsSprite != nullptr && remove(lowFpsSprite, true) != nullptr) add(lowFpsSprite);
  initializeMenus(agent, userInput);
  if (GxG::camera != nullptr) GxG::camera->fade(fadeInColor, fadeInDuration, true, nullptr, true);
}

void TitleState::update(double elapsed) {
  // A waiting title skips the menu's activation as well; the flag stays up, so a later update
  // makes up for it.
  if (waiting) return;
  // Patterns and music may finish in either order, so both are checked in each step. Clearing the
  // flag makes this happen once per onLoadedBloc.
  if (menuActivationIndicator && !Utility::loadingMusic) {
    menu->activate();
    menu->setCursor(0);
    menuActivationIndicator = false;
  }
  BulletHellDemonstrationState::update(elapsed);
}

void TitleState::playSound(const std::string& id) {
  if (soundOrganizer != nullptr) soundOrganizer->playSound(id);
}

void TitleState::initializeMenus(actor::Agent* ship, UserInput* input) {
  auto cursorMove = [this] { playSound("cursor_move_sound"); };
  // Makes a focus callback for a pattern name. Ship pointer and name are captured by value,
  // because the menus call it long after this method has returned.
  auto focusOn = [ship](std::string pattern) { return [ship, pattern] { startPattern(ship, pattern); }; };

  auto mainMenu = std::make_unique<Menu>(input, 0, MENU_TOP, cursorMove, true);
  mainMenu->deactivate();
  mainMenu->addOption(
      kMainMenuItems[0], 0, [this] { showModeMenu(); }, focusOn("title_play"));
  mainMenu->addOption(
      kMainMenuItems[1], 50,
      [this] {
        auto settings = std::make_unique<SettingsSubState>();
        settings->setParentState(this)->setUserInput(userInput);
        openOverlay(std::move(settings));
      },
      focusOn("title_config"));
  mainMenu->addOption(
      kMainMenuItems[2], 50,
      [this] {
        auto credits = std::make_unique<CreditsSubState>();
        credits->setParentState(this)->setUserInput(userInput);
        openOverlay(std::move(credits));
      },
      focusOn("title_credits"));
  mainMenu->addOption(
      kMainMenuItems[3], 50, [this] { quit(); }, focusOn("title_quit"));
  // No item stands at index -1, so nothing is focused until update sets the cursor to 0.
  mainMenu->setIndex(-1);
  menu = add(std::move(mainMenu));

  auto modeLabel = std::make_unique<TextSprite>("mode", true);
  modeLabel->setPosition(kModeLabelHidden, MENU_TOP);
  // The label is not in hide mode, so this picks its highlighted frame and leaves it invisible;
  // fadeIn in slideLabel shows it later.
  modeLabel->activate();
  modeTextSprite = add(std::move(modeLabel));

  auto mode = std::make_unique<Menu>(input, MENU_OFFSCREEN, MENU_TOP, cursorMove, true);
  mode->deactivate();
  // Focusing a mode also highlights the label. The back item uses plain focusOn instead and leaves
  // the label alone.
  auto modeFocus = [this, focusOn](std::string pattern) {
    return [this, run = focusOn(std::move(pattern))] {
      run();
      modeTextSprite->activate();
    };
  };
  mode->addOptionSprite(
      std::make_unique<TextSprite>("normal", true), 0, [this] { showStageMenu(); }, modeFocus("title_mode_normal"));
  mode->addOptionSprite(
      std::make_unique<TextSprite>("endless", true), 50,
      [this] {
        playSound("decision_sound");
        startPlay("endless_calmness");
      },
      modeFocus("title_mode_endless"));
  mode->addOptionSprite(
      std::make_unique<TextSprite>("back", true), 60, [this] { showMainMenu(); }, focusOn("title_back"));
  // Does the same as the back item. The main menu gets no such action, as there is no menu before
  // it.
  mode->addResumeAction([this] { showMainMenu(); });
  modeSelectionMenu = add(std::move(mode));

  auto stageLabel = std::make_unique<TextSprite>("level", true);
  stageLabel->setPosition(kStageLabelHidden, MENU_TOP);
  stageLabel->activate();
  stageTextSprite = add(std::move(stageLabel));

  auto stage = std::make_unique<Menu>(input, MENU_OFFSCREEN, MENU_TOP, cursorMove, true);
  stage->deactivate();
  for (int number = 1; number <= 4; ++number) {
    const std::string name = std::to_string(number);
    Menu::Action decide;
    if (number <= 2) {
      decide = [this, name] {
        playSound("decision_sound");
        startPlay("stage_" + name);
      };
    } else {
      // Listed, not playable from here.
      decide = [this] {
        playSound("cursor_move_sound");
        stageSelectionMenu->activate();
      };
    }
    // Stages 3 and 4 get their preview pattern too, title_stage_3 and title_stage_4, although
    // choosing them starts nothing.
    auto stageFocus = [this, run = focusOn("title_stage_" + name)] {
      run();
      stageTextSprite->activate();
    };
    stage->addOptionSprite(std::make_unique<TextSprite>(name, true), number == 1 ? 0 : 40, decide, stageFocus);
  }
  stage->addOptionSprite(
      std::make_unique<TextSprite>("back", true), 50, [this] { backToModeMenu(); }, focusOn("title_back"));
  stage->addResumeAction([this] { backToModeMenu(); });
  stageSelectionMenu = add(std::move(stage));
}

// The leaving menu is deactivated first, so that two menus do not react to the same input. The
// coming menu slides in from wherever it stands: the mode menu first comes from 500 on the right,
// but after leaving for the stage menu it stands at -500 and returns from the left.
void TitleState::switchMenus(Menu& leaving, double leavingCentre, Menu& coming) {
  leaving.deactivate();
  slide(leaving, leavingCentre, false);
  coming.activate();
  coming.setCursor(0);
  slide(coming, 0, true);
}

void TitleState::showModeMenu() {
  playSound("decision_sound");
  switchMenus(*menu, -MENU_OFFSCREEN, *modeSelectionMenu);
  slideLabel(*modeTextSprite, kModeLabelShown, true);
}

void TitleState::showMainMenu() {
  playSound("cursor_move_sound");
  switchMenus(*modeSelectionMenu, MENU_OFFSCREEN, *menu);
  slideLabel(*modeTextSprite, kModeLabelHidden, false);
}

void TitleState::showStageMenu() {
  playSound("decision_sound");
  switchMenus(*modeSelectionMenu, -MENU_OFFSCREEN, *stageSelectionMenu);
  // The label moves on to -700 instead of back to 220, so it leaves with its menu to the left and
  // backToModeMenu brings it in from that side.
  slideLabel(*modeTextSprite, kModeLabelGone, false);
  slideLabel(*stageTextSprite, kStageLabelShown, true);
}

void TitleState::backToModeMenu() {
  playSound("cursor_move_sound");
  switchMenus(*stageSelectionMenu, MENU_OFFSCREEN, *modeSelectionMenu);
  slideLabel(*modeTextSprite, kModeLabelShown, true);
  slideLabel(*stageTextSprite, kStageLabelHidden, false);
}

void TitleState::openOverlay(std::unique_ptr<gx::GxSubState> overlay) {
  playSound("decision_sound");
  // Activated before the overlay opens: the title is frozen beneath it, so the frames the menu
  // waits before reading input pass only after the overlay has closed.
  menu->activate();
  openSubState(std::move(overlay));
}

void TitleState::startPlay(const std::string& stageName) {
  transitionWaitDuration = 0;
  auto play = std::make_unique<PlayState>();
  // The stage has to be set before the move below, which leaves play empty.
  play->setStage(stageName);
  if (GxG::game != nullptr) GxG::game->switchTo(std::move(play));
}

void TitleState::quit() {
  if (GxG::camera == nullptr) return;
  GxG::camera->fade(
      0xFF000000, kQuitFadeDuration, false,
      [] {
        // The callback captures nothing of this state and looks the application up only when the
        // fade is over.
        if (hostkit::app::Application* application = hostkit::app::Application::current()) application->quit(0);
      },
      true);
}

// Call it only after initializeMenus and after the new language is in the settings, because each
// text reloads its own name in the language found there. The two labels are not centred, so they
// keep their left edge when their width changes.
void TitleState::resetTextSprites() {
  menu->resetTextSprites();
  stageSelectionMenu->resetTextSprites();
  stageTextSprite->resetGraphic();
  modeSelectionMenu->resetTextSprites();
  modeTextSprite->resetGraphic();
}

}  // namespace game
