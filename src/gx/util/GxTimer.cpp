/*
 * Keeps the elapsed time and loop count of one timer. start joins the manager's list, update only
 * counts, and onLoopFinished makes the callback later, so no callback runs in the middle of
 * counting.
 */
#include "gx/util/GxTimer.h"

#include <cmath>
#include <cstdlib>

#include "gx/util/GxTimerManager.h"

namespace gx::util {

GxTimer::GxTimer(GxTimerManager* manager) : manager(manager != nullptr ? manager : globalManager) {}

GxTimer::~GxTimer() {
  if (manager != nullptr) manager->forget(this);
}

GxTimer* GxTimer::start(double time, GxTimerCallback onComplete, int loops) {
  if (manager != nullptr && !_inManager) {
    manager->add(this);
    _inManager = true;
  }
  this->time = std::fabs(time);
  this->loops = std::abs(loops);
  active = true;
  finished = false;
  this->onComplete = std::move(onComplete);
  _timeCounter = 0;
  _loopsCounter = 0;
  return this;
}

void GxTimer::update(double elapsed) {
  _timeCounter += elapsed;
  while (_timeCounter >= time && active && !finished) {
    // The remainder carries over: an endless timer of 1 second given a step of 2.5 completes two
    // loops and keeps 0.5.
    _timeCounter -= time;
    ++_loopsCounter;
    if (loops > 0 && _loopsCounter >= loops) finished = true;
    // An endless timer without time would complete loops forever: one per update.
    if (time <= 0 && loops <= 0) break;
  }
}

void GxTimer::cancel() {
  finished = true;
  active = false;
  if (manager != nullptr && _inManager) {
    manager->remove(this);
    _inManager = false;
  }
}

void GxTimer::onLoopFinished() {
  // Cancelling comes first, so that a start made inside the callback is not undone.
  if (finished) cancel();
  if (onComplete) {
    GxTimerCallback callback = onComplete;  // the callback may destroy this timer
    callback(this);
  }
}

void GxTimer::destroy() { onComplete = nullptr; }

double GxTimer::get_timeLeft() const {
  if (loops <= 0) return time - _timeCounter;
  // With 3 loops of 2 seconds, one loop and 0.5 seconds gone, this gives 2 * 2 - 0.5 = 3.5.
  return time * (loops - _loopsCounter) - _timeCounter;
}

}  // namespace gx::util
