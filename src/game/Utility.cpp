#include "game/Utility.h"

#include <algorithm>
#include <cstddef>

#include "bloc/Vector.h"
#include "game/GameState.h"
#include "game/Settings.h"
#include "game/TextSprite.h"
#include "gx/GxG.h"
#include "gx/GxGame.h"
#include "gx/system/frontEnds/SignalFrontEnd.h"
#include "gx/tweens/GxEase.h"
#include "gx/tweens/GxTween.h"
#include "hostkit/system/Resumes.h"

namespace game {

using gx::GxG;

namespace {

double nowSeconds() { return GxG::game != nullptr ? GxG::game->ticks / 1000.0 : 0.0; }

}  // namespace

FramerateCounter::FramerateCounter([[maybe_unused]] bool trace) : _resumesSeen(hostkit::system::resumeCount()) {
  traceFps = [] {};
  // Room for a second of frames at four times the fastest draw rate, twice over (the list drops
  // what it skipped once that fills half of it): drawing never grows it.
  _times.reserve(512);
  set_active(false);
}

FramerateCounter* FramerateCounter::reset() {
  set_visible(true);
  _resumesSeen = hostkit::system::resumeCount();
  double now = nowSeconds();
  _times.assign(std::size_t(std::max(GxG::drawFramerate, 0)), now);
  _first = 0;
  fps = GxG::drawFramerate;
  fpsRate = 1.0;
  return this;
}

void FramerateCounter::stop() {
  set_visible(false);
  fps = GxG::drawFramerate;
  fpsRate = 1.0;
}

void FramerateCounter::draw() {
  // The system stopped the process and has continued it: the frames not drawn meanwhile were
  // never due, and the count would refill from nearly nothing, which reads as a slow game for
  // most of a second. The measurement starts again instead, as when the window regains the focus.
  if (hostkit::system::resumeCount() != _resumesSeen) {
    reset();
    if (traceFps) traceFps();
    return;
  }
  double now = nowSeconds();
  _times.push_back(now);
  while (_first < _times.size() && _times[_first] < now - 1) ++_first;
  if (_first * 2 >= _times.size()) {
    _times.erase(_times.begin(), _times.begin() + static_cast<std::ptrdiff_t>(_first));
    _first = 0;
  }
  fps = static_cast<int>(_times.size() - _first);
  fpsRate = GxG::drawFramerate > 0 ? static_cast<double>(fps) / static_cast<double>(GxG::drawFramerate) : 0.0;
  if (traceFps) traceFps();
}

void Utility::initialize() {
  _startupCounter = std::make_unique<FramerateCounter>();
  framerateCounter = _startupCounter.get();
  resetCheckAndUpdateFramerateFunction();
  if (bossInitialPosition == nullptr) bossInitialPosition = new bloc::Vector();
  bossInitialPosition->setCartesian(0, -330);
  if (GxG::signals != nullptr) GxG::signals->focusGained.add(&Utility::onFocusGained);
}

void Utility::release() {
  if (GxG::signals != nullptr) GxG::signals->focusGained.remove(&Utility::onFocusGained);
  delete bossInitialPosition;
  bossInitialPosition = nullptr;
  framerateCounter = nullptr;
  _startupCounter.reset();
  checkAndUpdateFramerate = nullptr;
  frameCount = 0;
  loadingMusic = false;
  framerateChangeRemainingFrameCount = 120;
}

void Utility::resetCheckAndUpdateFramerateFunction() {
  if (Settings::framerate == 60) {
    checkAndUpdateFramerate = &Utility::checkFramerate;
  } else {
    checkAndUpdateFramerate = [](TextSprite*) {};
  }
}

void Utility::forgetCounter(FramerateCounter* counter) {
  if (framerateCounter == counter) framerateCounter = _startupCounter.get();
}

void Utility::checkFramerate(TextSprite* notice) {
  if (framerateCounter == nullptr || !(framerateCounter->fpsRate < 0.7)) return;
  if (GameState::isIgnoringLowFps()) return;
  if (framerateChangeRemainingFrameCount > 0) {
    --framerateChangeRemainingFrameCount;
    return;
  }
  Settings::framerate = 30;
  GxG::set_drawFramerate(30);
  Settings::flushInBackground();
  if (notice != nullptr) {
    notice->set_active(true);
    notice->set_visible(true);
    gx::tweens::GxTweenOptions options;
    options.type = gx::tweens::GxTween::ONE_SHOT;
    options.ease = gx::tweens::GxEase::quadIn;
    options.onComplete = [notice](gx::tweens::GxTween*) {
      notice->set_active(false);
      notice->set_visible(false);
    };
    gx::tweens::GxTween::tween(notice, {{"alpha", 0}}, 5.0, options);
  }
  checkAndUpdateFramerate = [](TextSprite*) {};
}

void Utility::onFocusGained() {
  if (framerateCounter != nullptr && framerateCounter->get_visible()) framerateCounter->reset();
}

}  // namespace game
