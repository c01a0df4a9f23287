#pragma once

#include <vector>

#include "gx/GxBasic.h"
#include "gx/util/GxSignal.h"
#include "gx/util/GxTimer.h"

namespace gx::util {

// Runs timers, once per step of the game loop, as a plugin. Empties its list at
// every state switch through its listener on `stateSwitched` (the engine's signal;
// the timers themselves are left as they are).
class GxTimerManager : public GxBasic {
 public:
  explicit GxTimerManager(GxSignal0* stateSwitched = nullptr);
  ~GxTimerManager() override;

  // Appends the timer (start() keeps a timer from being listed twice).
  void add(GxTimer* timer);
  // Takes the timer out: the last timer moves into its place.
  void remove(GxTimer* timer);
  // Empties the list without touching the timers.
  void clear();
  // Counts every timer, then runs the callbacks of those that completed loops.
  void update(double elapsed) override;
  // Empties the list and stops listening to state switches.
  void destroy() override;

  // Drops every reference to a timer that is going away.
  void forget(GxTimer* timer);

  const std::vector<GxTimer*>& timers() const { return _timers; }

 private:
  std::vector<GxTimer*> _timers;
  std::vector<GxTimer*>* _looped = nullptr;  // the running update's callback queue
  GxSignal0* _stateSwitched;
};

}  // namespace gx::util
