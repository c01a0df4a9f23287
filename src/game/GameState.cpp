#include "game/GameState.h"

#include <algorithm>

#include "game/Settings.h"
#include "game/TextSprite.h"
#include "game/TitleState.h"
#include "game/UserInput.h"
#include "game/Utility.h"
#include "gx/GxCamera.h"
#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "gx/input/GxKeyboard.h"
#include "gx/system/GxSound.h"
#include "gx/system/frontEnds/CameraFrontEnd.h"
#include "gx/system/frontEnds/SoundFrontEnd.h"

namespace game {

using gx::GxG;
using gx::input::GxKey;

GameState::GameState(int maxSize) : gx::GxState(maxSize) {}

GameState::~GameState() {
  if (_transitionTimer != 0) hostkit::app::Timer::cancel(_transitionTimer);
}

void GameState::create() {
  gx::GxState::create();
  GxG::cameras->reset();
  GxG::camera->fade(fadeInColor, fadeInDuration, true, nullptr, false);
  Utility::frameCount = 0;
  userInput = add(std::make_unique<UserInput>());
  Utility::resetCheckAndUpdateFramerateFunction();
  Utility::framerateChangeRemainingFrameCount = 60;
  _counter = add(std::make_unique<FramerateCounter>());
  Utility::framerateCounter = _counter;
  _lowFpsSprite = std::make_unique<TextSprite>("low_fps");
  lowFpsSprite = _lowFpsSprite.get();
  lowFpsSprite->activate();
  lowFpsSprite->setPosition(-315, -460);
  lowFpsSprite->set_visible(false);
  lowFpsSprite->set_alpha(0);
  ignoreLowFpsRemainingFrameCount = 0;
}

void GameState::reserveDrawing(gx::GxCamera& camera, int actors) {
  // A frame's effects, sprites and texts beside the actors; of all, those tinted or offset (the
  // effects' and the flashes'; the actors draw as they are); the batches of a busy frame of play
  // (the field's some ten) several times over.
  constexpr int kOtherQuads = 256, kColoredQuads = 256, kBatches = 32;
  camera.reserveQuads(std::size_t(actors + kOtherQuads), kColoredQuads, kBatches);
}

void GameState::handleGlobalKeys(GameState& screen) {
  if (GxG::keys == nullptr || !GxG::keys->pressed.check(GxKey::ALT)) return;
  if (GxG::keys->justPressed.check(GxKey::F12)) {
    screen.transitionWaitDuration = 0;
    screen.fadeOutDuration = 0.5;
    if (GxG::game != nullptr) GxG::game->switchTo(std::make_unique<TitleState>());
  } else if (GxG::keys->justPressed.check(GxKey::F11)) {
    Settings::chooseFullscreen(!Settings::fullscreenInForce());
    GxG::set_fullscreen(Settings::fullscreen);
  }
}

// The hot keys, the notice and the ignore count-down come before the members: what a
// member does in a step (an effect that asks to ignore the low rate, a screen that
// starts its own switch) is seen by the hot keys and the notice from the next step on.
void GameState::update(double elapsed) {
  handleGlobalKeys(*this);
  updateLowFpsNotice();
  if (ignoreLowFpsRemainingFrameCount >= 1) --ignoreLowFpsRemainingFrameCount;
  gx::GxState::update(elapsed);
}

void GameState::updateLowFpsNotice() {
  if (lowFpsSprite != nullptr && Utility::framerateCounter != nullptr) {
    if (Utility::framerateCounter->fpsRate < 0.85 && ignoreLowFpsRemainingFrameCount < 1) {
      lowFpsSprite->set_alpha(std::min(lowFpsSprite->get_alpha() + 0.03, 1.0));
      lowFpsSprite->set_visible(true);
    } else if (lowFpsSprite->get_visible()) {
      lowFpsSprite->set_alpha(lowFpsSprite->get_alpha() - 0.03);
      if (lowFpsSprite->get_alpha() <= 0) {
        lowFpsSprite->set_alpha(0);
        lowFpsSprite->set_visible(false);
      }
    }
  }
}

bool GameState::switchTo(gx::GxState*) {
  if (completedFadingOut) return true;
  startFadeOut();
  return false;
}

bool GameState::takeSwitch(std::unique_ptr<gx::GxState>& next) {
  if (completedFadingOut) return true;
  // A later request during the fade replaces the earlier target.
  if (_nextState != nullptr && _nextState != next) _nextState->destroy();
  _nextState = std::move(next);
  startFadeOut();
  return false;
}

void GameState::startFadeOut() {
  if (Utility::framerateCounter != nullptr) Utility::framerateCounter->stop();
  isFadingOut = true;
  if (GxG::cameras != nullptr && !GxG::cameras->list.empty())
    GxG::cameras->list.back()->fade(
        fadeOutColor, fadeOutDuration, false, [this] { onFadeOutComplete(); }, true);
  // The music fades with the screen and stops when the fade has ended.
  if (GxG::sound != nullptr && GxG::sound->music != nullptr && GxG::sound->music->get_playing())
    GxG::sound->music->fadeOut(0.9 * fadeOutDuration, 0);
}

void GameState::onFadeOutComplete() {
  completedFadingOut = true;
  if (GxG::sound != nullptr && GxG::sound->music != nullptr && GxG::sound->music->get_playing())
    GxG::sound->music->cleanup(GxG::sound->music->autoDestroy, true);
  if (transitionWaitDuration == 0) {
    requestNextState();
    return;
  }
  if (_transitionTimer != 0) hostkit::app::Timer::cancel(_transitionTimer);
  _transitionTimer = hostkit::app::Timer::start(static_cast<int>(transitionWaitDuration * 1000), [this] {
    _transitionTimer = 0;
    requestNextState();
  });
}

void GameState::requestNextState() {
  if (_nextState != nullptr && GxG::game != nullptr) GxG::game->switchTo(std::move(_nextState));
  isFadingOut = false;
  completedFadingOut = false;
}

void GameState::destroy() {
  if (_transitionTimer != 0) hostkit::app::Timer::cancel(_transitionTimer);
  _transitionTimer = 0;
  if (_nextState != nullptr) _nextState->destroy();
  _nextState.reset();
  if (_counter != nullptr) Utility::forgetCounter(_counter);
  _counter = nullptr;
  gx::GxState::destroy();
  if (_lowFpsSprite != nullptr) _lowFpsSprite->destroy();
  lowFpsSprite = nullptr;
}

void GameState::prepareUserInput() { userInput = add(std::make_unique<UserInput>()); }

void GameState::reset() {
  isFadingOut = false;
  completedFadingOut = false;
}

}  // namespace game
