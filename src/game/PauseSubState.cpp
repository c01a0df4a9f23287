/*
 * Builds the menu shown over a stopped stage and carries out what the player picks. PlayState
 * chains the setters and opens the screen; create then checks the parent and the input, pauses the
 * sounds, fills the menu and puts a camera of its own last in the engine's list. Menu, record
 * sprites and that camera's scroll share the offset CAMERA_Y, so they have to change together.
 * Resume and restart act through the parent stage, while exit switches the game to the title. The
 * restart wait holds a pointer to this screen, so both destroy and the destructor cancel it.
 */
#include "game/PauseSubState.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "game/GameRecord.h"
#include "game/Menu.h"
#include "game/NumberSprite.h"
#include "game/PlayState.h"
#include "game/Settings.h"
#include "game/SoundAsset.h"
#include "game/SoundOrganizer.h"
#include "game/Stages.h"
#include "game/TextSprite.h"
#include "game/TitleState.h"
#include "game/UserInput.h"
#include "gx/GxCamera.h"
#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "gx/system/frontEnds/CameraFrontEnd.h"
#include "gx/system/frontEnds/SoundFrontEnd.h"

namespace game {

using gx::GxG;

// The camera leaves the engine's list before it is freed, also when closeCallback has not run.
PauseSubState::~PauseSubState() {
  cancelRestartTimer();
  releaseCameras(_ownedCamera);
}

// The stage is borrowed, not owned, and must outlive the screen; returning this lets the setters
// be chained before openSubState.
PauseSubState* PauseSubState::setParentState(PlayState* state) {
  parentState = state;
  return this;
}

PauseSubState* PauseSubState::setUserInput(UserInput* input) {
  userInput = input;
  return this;
}

PauseSubState* PauseSubState::setGameRecord(GameRecordWrapper* wrapper) {
  gameRecordWrapper = wrapper;
  return this;
}

PauseSubState* PauseSubState::setGameOver() {
  gameOverIndicator = true;
  return this;
}

void PauseSubState::playSound(const char* id) {
  if (parentState->soundOrganizer != nullptr) parentState->soundOrganizer->playSound(id);
}

void PauseSubState::stopSounds() {
  SoundOrganizer* organizer = parentState->soundOrganizer.get();
  if (organizer == nullptr) return;
  for (AbstractSoundAsset* asset : organizer->soundGroup.members)
    if (asset != nullptr) asset->stop();
}

void PauseSubState::create() {
  gx::GxSubState::create();
  if (parentState == nullptr) throw std::runtime_error("[ERROR] No parentState passed to PauseSubState.");
  if (userInput == nullptr) throw std::runtime_error("[ERROR] No userInput passed to PauseSubState.");
  // Pausing comes before the sounds below are started, so that they are not among the paused ones.
  if (GxG::sound != nullptr) GxG::sound->pause();
  if (!gameOverIndicator) playSound("decision_sound");
  // On a screen 960 high the menu's y is 480 + 3000 - 120 = 3360, which the camera scrolled by
  // 3000 shows at 360.
  auto menuGroup =
      std::make_unique<Menu>(userInput, Settings::screenWidth * 0.5 - 120,
                             Settings::screenHeight * 0.5 + CAMERA_Y - 120, [this] { playSound("cursor_move_sound"); });
  if (!gameOverIndicator) {
    menuGroup->addResumeAction([this] { resume(); }, true);
    menuGroup->addOption("resume", 60, [this] { resume(); });
  }
  menuGroup->addOption("restart", 60, [this] { restart(); });
  menuGroup->addOption("exit", 60, [this] { exit(); });
  menu = add(std::move(menuGroup));
  if (parentState->isEndless()) addGameRecordSprites();
  _ownedCamera.push_back(std::make_unique<gx::GxCamera>(0, 0, GxG::width, GxG::height));
  pauseCamera = _ownedCamera.back().get();
  pauseCamera->scroll->set(0, CAMERA_Y);
  pauseCamera->bgColor = VEIL_COLOR;
  GxG::cameras->add(pauseCamera);
  // Takes the veil off the screen on closing; the camera object itself stays owned by _ownedCamera
  // until the destructor.
  closeCallback = [this] {
    if (pauseCamera != nullptr && GxG::cameras != nullptr) GxG::cameras->remove(pauseCamera);
    pauseCamera = nullptr;
  };
  playSound("cursor_move_sound");
}

// While the stage is being left its fade out runs on the top camera, this screen's veil: closing the
// screen or fading the veil again would take that fade, and the switch with it, away.
void PauseSubState::resume() {
  if (parentState->isFadingOut) return;
  if (GxG::sound != nullptr) GxG::sound->resume();
  playSound("cursor_move_sound");
  parentState->closeSubState();
}

void PauseSubState::restart() {
  if (parentState->isFadingOut) return;
  // Stopped first, so that the decision sound started next is not cut off.
  stopSounds();
  playSound("decision_sound");
  gx::GxCamera* veil = GxG::cameras->list.back();
  // The half-second fade starts the 500 ms wait when it ends, so the stage restarts about one
  // second after the choice.
  veil->fade(0xFFFFFFFF, 0.5, false, [this] {
    cancelRestartTimer();
    _restartTimer = hostkit::app::Timer::start(RESTART_DELAY_MS, [this] {
      _restartTimer = 0;
      if (parentState->isFadingOut) return;
      auto& list = GxG::cameras->list;
      // The veil is last in the list, so the entry before it is the stage's top camera, which
      // fades back in from white.
      if (list.size() >= 2) list[list.size() - 2]->fade(0xFFFFFFFF, 2.0, true, nullptr, false);
      parentState->closeSubState();
      parentState->restartStage();
    });
  });
}

void PauseSubState::exit() {
  stopSounds();
  playSound("decision_sound");
  if (GxG::game != nullptr) GxG::game->switchTo(std::make_unique<TitleState>());
}

void PauseSubState::update(double elapsed) {
  gx::GxSubState::update(elapsed);
  GameState::handleGlobalKeys(*parentState);
}

void PauseSubState::cancelRestartTimer() {
  if (_restartTimer != 0) hostkit::app::Timer::cancel(_restartTimer);
  _restartTimer = 0;
}

void PauseSubState::destroy() {
  cancelRestartTimer();
  gx::GxSubState::destroy();
}

void PauseSubState::addGameRecordSprites() {
  if (gameRecordWrapper == nullptr) throw std::runtime_error("[ERRLR] No gameRecordWrapper passed to PauseSubState.");
  double x0 = Settings::screenWidth * 0.5 - 320 + 20;
  if (Settings::screenSize == ScreenSize::Size720x960) x0 -= 10;
  auto kills = std::make_unique<TextSprite>("kills");
  kills->activate();
  kills->setPosition(x0, CAMERA_Y + 70);
  TextSprite* killsLabel = add(std::move(kills));
  TimeRecord time(gameRecordWrapper->gameRecord->bossTimeRecordFrameCount);
  auto timeSprite = std::make_unique<TextSprite>("time");
  timeSprite->activate();
  timeSprite->setPosition(x0, CAMERA_Y + 120);
  TextSprite* timeLabel = add(std::move(timeSprite));
  const double x1 = x0 + std::max(killsLabel->get_width(), timeLabel->get_width()) - 10;

  auto killCount = std::make_unique<NumberSprite>();
  killCount->deactivate();
  // The position is set before the value, because setValue places the digits from it.
  killCount->setPosition(x1, CAMERA_Y + 70);
  killCount->setValue(gameRecordWrapper->gameRecord->killDeath().kills);
  add(std::move(killCount));

  auto minutes = std::make_unique<NumberSprite>();
  minutes->setPosition(x1, CAMERA_Y + 120);
  minutes->setValue(time.minutes);
  // Read before minutes is moved away below. With a digit advance of 20, 7 minutes put the colon
  // at x1 + 20 and the seconds at x1 + 40; 12 minutes put them at x1 + 40 and x1 + 60.
  const double digits = static_cast<double>(minutes->visibleDigitSpriteArray.size());
  const double digitWidth = minutes->digitWidth;
  add(std::move(minutes));
  auto colon = std::make_unique<TextSprite>("colon");
  colon->activate();
  colon->setPosition(x1 + digitWidth * digits, CAMERA_Y + 120);
  add(std::move(colon));
  // At least two digits, so that 5 seconds read 05.
  auto seconds = std::make_unique<NumberSprite>(2);
  seconds->setPosition(x1 + digitWidth * (digits + 1), CAMERA_Y + 120);
  seconds->setValue(time.seconds);
  add(std::move(seconds));
}

}  // namespace game
