/*
 * Drives the listed timers in two passes per update: the first counts, the second makes the
 * callbacks of timers whose loop count changed. Callbacks that start, cancel or delete timers
 * therefore do not disturb the counting walk. The list holds plain pointers and does not own the
 * timers, so a timer must be forgotten before its memory goes.
 */
#include "gx/util/GxTimerManager.h"

#include <algorithm>

#include "gx/util/GxArrayUtil.h"

namespace gx::util {

GxTimerManager::GxTimerManager(GxSignal0* stateSwitched) : _stateSwitched(stateSwitched) {
  set_visible(false);
  if (_stateSwitched != nullptr) _stateSwitched->add(GxListener<>::bind(this, &GxTimerManager::clear));
}

GxTimerManager::~GxTimerManager() {
  if (_stateSwitched != nullptr) _stateSwitched->remove(GxListener<>::bind(this, &GxTimerManager::clear));
  for (GxTimer* t : _timers) {
    // A listed timer that outlives the manager then skips forget in its destructor.
    if (t->manager == this) t->manager = nullptr;
  }
}

void GxTimerManager::add(GxTimer* timer) { _timers.push_back(timer); }

void GxTimerManager::remove(GxTimer* timer) {
  // Order is not kept: taking A out of A, B, C leaves C, B.
  auto it = std::find(_timers.begin(), _timers.end(), timer);
  if (it == _timers.end()) return;
  *it = _timers.back();
  _timers.pop_back();
}

void GxTimerManager::clear() { GxArrayUtil::clearArray(_timers); }

void GxTimerManager::update(double elapsed) {
  std::vector<GxTimer*> looped;  // allocates only when some timer completes a loop
  std::vector<GxTimer*>* outer = _looped;
  _looped = &looped;
  for (size_t i = 0; i < _timers.size(); ++i) {
    GxTimer* t = _timers[i];
    if (t->active && !t->finished && t->time >= 0) {
      const int before = t->_loopsCounter;
      t->update(elapsed);
      // A timer is queued once per step, even when the step completed several loops.
      if (t->_loopsCounter != before) looped.push_back(t);
    }
  }
  for (size_t i = 0; i < looped.size(); ++i) {
    // An entry is null when an earlier callback deleted that timer.
    if (looped[i] != nullptr) looped[i]->onLoopFinished();
  }
  _looped = outer;
}

void GxTimerManager::destroy() {
  GxArrayUtil::clearArray(_timers);
  if (_stateSwitched != nullptr) {
    _stateSwitched->remove(GxListener<>::bind(this, &GxTimerManager::clear));
    _stateSwitched = nullptr;
  }
  GxBasic::destroy();
}

void GxTimerManager::forget(GxTimer* timer) {
  remove(timer);
  // Entries are overwritten, not erased, so the indices of the walk in update stay valid.
  if (_looped != nullptr) std::replace(_looped->begin(), _looped->end(), timer, static_cast<GxTimer*>(nullptr));
}

}  // namespace gx::util
