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

// How long after a slow check of the watchdog a continue may still come that ends a stop the
// check measured: the span the counter measures.
constexpr double kCheckSettlesAfterSeconds = 1.0;

}  // namespace

void TimeList::fill(std::size_t count, double time) {
  _times.assign(count, time);
  _first = 0;
}

std::size_t TimeList::dropBefore(double limit) {
  const std::size_t before = _first;
  while (_first < _times.size() && _times[_first] < limit) ++_first;
  const std::size_t dropped = _first - before;
  if (_first * 2 >= _times.size()) {
    _times.erase(_times.begin(), _times.begin() + static_cast<std::ptrdiff_t>(_first));
    _first = 0;
  }
  return dropped;
}

FramerateCounter::FramerateCounter([[maybe_unused]] bool trace) : _resumesSeen(hostkit::system::resumeCount()) {
  traceFps = [] {};
  set_active(false);
}

FramerateCounter* FramerateCounter::reset() {
  set_visible(true);
  _times.fill(std::size_t(std::max(GxG::drawFramerate, 0)), nowSeconds());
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
  // most of a second. The measurement starts again instead, as when the window regains the focus,
  // and once more at the next draw: this draw's time may have been taken before the stop.
  const unsigned long resumes = hostkit::system::resumeCount();
  if (resumes != _resumesSeen || _restartAtNextDraw) {
    _restartAtNextDraw = resumes != _resumesSeen;
    _resumesSeen = resumes;
    reset();
    if (traceFps) traceFps();
    return;
  }
  const double now = nowSeconds();
  _times.add(now);
  _times.dropBefore(now - 1);
  fps = static_cast<int>(_times.size());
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
  _slowChecks.clear();
  frameCount = 0;
  loadingMusic = false;
  framerateChangeRemainingFrameCount = 120;
}

void Utility::resetCheckAndUpdateFramerateFunction() {
  _slowChecks.clear();
  _resumesChecked = hostkit::system::resumeCount();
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
  // A continue of the system's: the slow checks not counted yet may have measured its stop.
  const unsigned long resumes = hostkit::system::resumeCount();
  if (resumes != _resumesChecked) {
    _resumesChecked = resumes;
    _slowChecks.clear();
  }
  const double now = nowSeconds();
  if (framerateCounter != nullptr && framerateCounter->fpsRate < 0.7 && !GameState::isIgnoringLowFps())
    _slowChecks.add(now);
  for (std::size_t settled = _slowChecks.dropBefore(now - kCheckSettlesAfterSeconds); settled > 0; --settled)
    if (countSlowCheck(notice)) return;
}

bool Utility::countSlowCheck(TextSprite* notice) {
  if (framerateChangeRemainingFrameCount > 0) {
    --framerateChangeRemainingFrameCount;
    return false;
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
  return true;
}

void Utility::onFocusGained() {
  if (framerateCounter != nullptr && framerateCounter->get_visible()) framerateCounter->reset();
}

}  // namespace game
