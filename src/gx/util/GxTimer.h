#pragma once

#include "gx/util/GxListener.h"
#include "gx/util/IGxDestroyable.h"

namespace gx::util {

class GxTimerManager;
class GxTimer;

using GxTimerCallback = GxListener<GxTimer*>;

// Counts game time in seconds and calls its callback after every step in which one
// or more loops of `time` seconds completed, for `loops` loops (0 = endlessly).
// A timer is run by its manager once started; its owner cancels it (or deletes it,
// which takes it out of its manager) before letting it go.
class GxTimer : public IGxDestroyable {
 public:
  // The manager of timers made without one (made by the plugin list).
  static inline GxTimerManager* globalManager = nullptr;

  explicit GxTimer(GxTimerManager* manager = nullptr);
  GxTimer(const GxTimer&) = delete;
  GxTimer& operator=(const GxTimer&) = delete;
  ~GxTimer() override;

  // (Re)starts counting from zero: `time` seconds per loop, `loops` loops (0 =
  // endless); negative values count as their absolute values. Joins the manager's
  // list unless it is already there.
  GxTimer* start(double time = 1, GxTimerCallback onComplete = nullptr, int loops = 1);
  // Counts loops; called by the manager.
  void update(double elapsed);
  // Stops without calling the callback and leaves the manager's list.
  void cancel();
  // After a step that completed loops: a finished timer is cancelled, then the
  // callback runs (and may start the timer again).
  void onLoopFinished();
  // Drops the callback; nothing else.
  void destroy() override;

  double get_timeLeft() const;
  double get_elapsedTime() const { return _timeCounter; }
  int get_loopsLeft() const { return loops - _loopsCounter; }
  int get_elapsedLoops() const { return _loopsCounter; }
  // Fraction of the current loop that has passed.
  double get_progress() const { return time > 0 ? _timeCounter / time : 0; }

  GxTimerManager* manager;
  double time = 0;
  int loops = 0;
  bool active = false;
  bool finished = false;
  GxTimerCallback onComplete;

  double _timeCounter = 0;
  int _loopsCounter = 0;
  bool _inManager = false;
};

}  // namespace gx::util
