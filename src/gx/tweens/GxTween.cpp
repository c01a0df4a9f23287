/*
 * Runs the clock of a tween. update adds the elapsed time, turns it into scale and marks the run
 * finished once delay and duration have passed; finish then counts the run and either ends the
 * tween, handing on its chain, or restarts it, depending on the type. Callbacks may destroy the
 * tween, so they are called through a copy and _destroyed is checked before any further work.
 */
#include "gx/tweens/GxTween.h"

#include <algorithm>
#include <cmath>

#include "gx/tweens/GxTweenManager.h"
#include "gx/tweens/misc/NumTween.h"
#include "gx/tweens/misc/VarTween.h"

namespace gx::tweens {

std::shared_ptr<misc::VarTween> GxTween::tween(util::IGxPropertyHost* object, GxTweenValues values, double duration,
                                               const GxTweenOptions& options) {
  return globalManager->tween(object, std::move(values), duration, options);
}

std::shared_ptr<misc::NumTween> GxTween::num(double from, double to, double duration, const GxTweenOptions& options,
                                             util::GxListener<double> tweenFunction) {
  return globalManager->num(from, to, duration, options, std::move(tweenFunction));
}

GxTween::GxTween(const GxTweenOptions& options, GxTweenManager* manager) {
  set_type(options.type.value_or(ONE_SHOT));
  onStart = options.onStart;
  onUpdate = options.onUpdate;
  onComplete = options.onComplete;
  ease = options.ease;
  // Delays are taken by magnitude, so -0.5 waits half a second like 0.5.
  _startDelay = _delayToUse = std::fabs(options.startDelay.value_or(0));
  _loopDelay = std::fabs(options.loopDelay.value_or(0));
  this->manager = manager != nullptr ? manager : globalManager;
}

GxTween* GxTween::start() {
  _waitingForRestart = false;
  _secondsSinceStart = 0;
  _delayToUse = currentDelay();
  if (duration == 0) {
    _active = false;
    return this;
  }
  _active = true;
  _running = false;
  finished = false;
  return this;
}

void GxTween::update(double elapsed) {
  if (_destroyed) return;
  _secondsSinceStart += elapsed;
  const double delay = currentDelay();
  if (delay > _secondsSinceStart) return;

  // A run without duration is over as soon as its delay has passed.
  scale = duration > 0 ? std::max(_secondsSinceStart - delay, 0.0) / duration : 1;
  // Easing comes before the reversal, so a backward run mirrors the eased curve: with quadIn,
  // progress 0.25 becomes 0.0625 and then 0.9375.
  if (ease) scale = ease(scale);
  if (backward) scale = 1 - scale;

  // The comparison is strict: a step that lands exactly on the delay does not call onStart yet.
  if (_secondsSinceStart > delay && !_running) {
    _running = true;
    if (onStart) {
      GxTweenCallback callback = onStart;  // the callback may destroy this tween
      callback(this);
      if (_destroyed) return;
    }
  }

  // The last step overrides any overshoot and eased value with the exact end value. It does not
  // call onUpdate.
  if (_secondsSinceStart >= delay + duration) {
    scale = backward ? 0 : 1;
    finished = true;
  } else if (onUpdate) {
    GxTweenCallback callback = onUpdate;
    callback(this);
  }
}

void GxTween::finish() {
  if (_destroyed) return;
  // Counted before onComplete, so the callback sees this run included and currentDelay already
  // yields the loop delay.
  ++executions;
  if (onComplete) {
    GxTweenCallback callback = onComplete;
    callback(this);
    if (_destroyed) return;  // its manager drops it
  }

  // The direction bit plays no part in how a run ends.
  const int t = _type & ~REVERSE;
  if (t == KEEP_FINISHED || t == ONE_SHOT) {
    onEnd();
    _secondsSinceStart = _startDelay + duration;
    if (t == ONE_SHOT && manager != nullptr) manager->remove(this, true);
  } else if (t == LOOP || t == PING_PONG) {
    if (duration > 0) {
      // Wraps the overshoot: clock 2.3, no delay and duration 1 give 0.3. If the tween is still
      // active, restart sets the clock back to 0, and only scale keeps the wrapped value until the
      // next update.
      _secondsSinceStart = std::fmod(_secondsSinceStart - _delayToUse, duration) + _delayToUse;
      scale = std::max(_secondsSinceStart - _delayToUse, 0.0) / duration;
    } else {
      _secondsSinceStart = _delayToUse;
      scale = 0;
    }
    if (ease && scale > 0 && scale < 1) scale = ease(scale);
    if (t == PING_PONG) {
      backward = !backward;
      if (backward) scale = 1 - scale;
    }
    restart();
  }
  // Any other type ends nothing: the tween stays active and finished.
}

void GxTween::cancel() {
  onEnd();
  // Has to stay the last statement: once the list's reference is gone, this tween may no longer
  // exist.
  if (manager != nullptr) manager->remove(this, true);
}

void GxTween::onEnd() {
  setVarsOnEnd();
  processTweenChain();
}

void GxTween::setVarsOnEnd() {
  set_active(false);
  _running = false;
  finished = true;
}

void GxTween::restart() {
  if (_active) {
    start();
  } else {
    // A looping tween that was deactivated, for instance by its onComplete, stays stopped;
    // set_active(true) starts the pending run.
    _waitingForRestart = true;
  }
}

void GxTween::destroy() {
  ease = nullptr;
  onStart = nullptr;
  onUpdate = nullptr;
  onComplete = nullptr;
  manager = nullptr;
  _chainedTweens = nullptr;
  _nextTweenInChain = nullptr;
  _destroyed = true;
}

GxTween* GxTween::setDelays(std::optional<double> startDelay, std::optional<double> loopDelay) {
  set_startDelay(startDelay.value_or(0));
  set_loopDelay(loopDelay.value_or(0));
  return this;
}

void GxTween::setChain(const GxTweenChain& list) {
  if (!list) return;
  if (!_chainedTweens) {
    _chainedTweens = list;
  } else {
    // Joins into a new vector, so neither given list grows. A first list is shared instead, and
    // processTweenChain erases from that shared vector.
    auto joined = std::make_shared<std::vector<std::shared_ptr<GxTween>>>(*_chainedTweens);
    joined->insert(joined->end(), list->begin(), list->end());
    _chainedTweens = joined;
  }
}

void GxTween::processTweenChain() {
  if (!_chainedTweens || _chainedTweens->empty()) return;
  // With the chain [B, C], B is started and receives [C]. The front must be erased before
  // doNextTween passes the list on, or B would be chained to itself.
  _nextTweenInChain = _chainedTweens->front();
  _chainedTweens->erase(_chainedTweens->begin());
  std::shared_ptr<GxTween> next = _nextTweenInChain;
  doNextTween(next);
  _chainedTweens = nullptr;
}

void GxTween::doNextTween(const std::shared_ptr<GxTween>& tween) {
  // A tween already active keeps its run and is not listed again, as add does not check for
  // duplicates.
  if (!tween->get_active()) {
    tween->start();
    if (manager != nullptr) manager->add(tween);
  }
  tween->setChain(_chainedTweens);
}

bool GxTween::set_active(bool value) {
  _active = value;
  if (_waitingForRestart && value) restart();
  return value;
}

int GxTween::normalizeType(int value) {
  if (value == 0) return ONE_SHOT;
  // REVERSE alone names no way to end, and finish would match no branch for it.
  if (value == REVERSE) return KEEP_FINISHED | REVERSE;
  return value;
}

int GxTween::set_type(int value) {
  _type = normalizeType(value);
  // Also discards a direction that PING_PONG had flipped.
  backward = (_type & REVERSE) != 0;
  return _type;
}

double GxTween::set_startDelay(double value) {
  const double d = std::fabs(value);
  if (executions == 0) {
    // Time already run past the old delay is kept (taken as it is, so that a
    // tween without duration stays finite).
    const double past = std::max(_secondsSinceStart - _delayToUse, 0.0);
    // Clock 0.7 with the delay raised from 0.5 to 0.8 gives 0.3 + 0.2 = 0.5. This needs the old
    // _startDelay, which is therefore overwritten only afterwards.
    _secondsSinceStart = std::max(d - _startDelay, 0.0) + past;
    _delayToUse = d;
  }
  _startDelay = d;
  return d;
}

double GxTween::set_loopDelay(double value) {
  const double d = std::fabs(value);
  // Before the first run has ended, the start delay governs the clock, so the value is only
  // stored.
  if (executions > 0) {
    const double past = std::max(_secondsSinceStart - _delayToUse, 0.0);
    _secondsSinceStart = std::max(d - _loopDelay, 0.0) + past;
    _delayToUse = d;
  }
  _loopDelay = d;
  return d;
}

double GxTween::get_percent() const {
  // Linear time, without ease or direction: clock 0.75, delay 0.25 and duration 1 give 0.5.
  return duration > 0 ? std::max(_secondsSinceStart - _delayToUse, 0.0) / duration : 0;
}

}  // namespace gx::tweens
