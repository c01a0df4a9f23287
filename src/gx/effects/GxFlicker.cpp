/*
 * Blinks an object by toggling its visibility on a timer. flicker takes an instance from a shared
 * pool, starts it and binds it to the object in a static map, which allows one flicker per object.
 * The end of the timer's loops and stop both lead to release, which unbinds the object and returns
 * the instance. The map and the timer use the raw object pointer, so a flicker must be stopped
 * before its object is deleted.
 */
#include "gx/effects/GxFlicker.h"

#include <unordered_map>

#include "gx/GxG.h"
#include "gx/GxObject.h"
#include "gx/util/GxTimer.h"
#include "hostkit/memory/GxPool.h"

namespace gx::effects {

namespace {
std::unordered_map<GxObject*, GxFlicker*>& boundObjects() {
  static std::unordered_map<GxObject*, GxFlicker*> bound;
  return bound;
}
}  // namespace

GxFlicker::GxFlicker() = default;

GxFlicker::~GxFlicker() = default;

hostkit::memory::GxPool<GxFlicker>& GxFlicker::pool() {
  static hostkit::memory::GxPool<GxFlicker> flickers;
  return flickers;
}

GxFlicker* GxFlicker::flicker(GxObject* object, double duration, double interval, bool endVisibility, bool forceRestart,
                              Callback completionCallback, Callback progressCallback) {
  if (object == nullptr) return nullptr;
  auto bound = boundObjects().find(object);
  if (bound != boundObjects().end()) {
    // The running flicker is returned as it is; the new duration, interval and callbacks are
    // ignored.
    if (!forceRestart) return bound->second;
    stopFlickering(object);
  }
  // Without a usable interval the object toggles about once per step; this also keeps the interval
  // from being the zero divisor in start.
  if (interval <= 0) interval = GxG::elapsed;
  GxFlicker* flicker = pool().get();
  flicker->start(object, duration, interval, endVisibility, std::move(completionCallback), std::move(progressCallback));
  boundObjects()[object] = flicker;
  return flicker;
}

bool GxFlicker::isFlickering(GxObject* object) { return boundObjects().count(object) != 0; }

void GxFlicker::stopFlickering(GxObject* object) {
  auto bound = boundObjects().find(object);
  if (bound != boundObjects().end()) bound->second->stop();
}

void GxFlicker::start(GxObject* object, double duration, double interval, bool endVisibility,
                      Callback completionCallback, Callback progressCallback) {
  this->object = object;
  this->duration = duration;
  this->interval = interval;
  this->completionCallback = std::move(completionCallback);
  this->progressCallback = std::move(progressCallback);
  this->endVisibility = endVisibility;
  _ownedTimer = std::make_unique<util::GxTimer>();
  timer = _ownedTimer.get();
  // The loop count is cut to a whole number: 0.5 seconds at 0.2 gives 2 toggles. A duration
  // shorter than the interval gives 0, which never meets the end test in flickerProgress.
  timer->start(interval, util::GxTimerCallback([this](util::GxTimer* t) { flickerProgress(t); }),
               int(duration / interval));
}

void GxFlicker::flickerProgress(util::GxTimer* timer) {
  if (object == nullptr) return;
  object->set_visible(!object->get_visible());
  if (progressCallback) progressCallback(this);
  if (timer->loops > 0 && timer->get_loopsLeft() == 0) {
    object->set_visible(endVisibility);
    // Runs before release, so isFlickering is still true for the object inside this callback.
    if (completionCallback) completionCallback(this);
    release();
  }
}

void GxFlicker::stop() {
  if (timer != nullptr) timer->cancel();
  // Stopping early shows the object whatever endVisibility says and skips the completion callback.
  if (object != nullptr) object->set_visible(true);
  release();
}

void GxFlicker::release() {
  // The entry goes first, while object still holds its key; once in the pool the instance may be
  // handed out for another object.
  boundObjects().erase(object);
  pool().put(this);
}

void GxFlicker::destroy() {
  object = nullptr;
  timer = nullptr;
  completionCallback = nullptr;
  progressCallback = nullptr;
}

}  // namespace gx::effects
