#pragma once
// Waiting in a test for work that runs on other threads (a load on a worker, a sound that plays)
// to come back to the main thread: the main thread's posted calls and due timers run until the
// test's condition holds. The wait ends on the event, however busy the machine is.
#include <chrono>
#include <functional>

#include "hostkit/app/MainThread.h"

namespace test_support {

// How long a wait may last before the work it waits on counts as hung. Only such work meets
// it: a load or a sound takes seconds, also under the sanitizers on a machine whose every core
// is busy.
inline constexpr std::chrono::minutes kHung{5};

// Runs step() until done() holds; false when it still does not after kHung.
inline bool stepUntil(const std::function<bool()>& done, const std::function<void()>& step) {
  const auto hung = std::chrono::steady_clock::now() + kHung;
  while (!done()) {
    if (std::chrono::steady_clock::now() > hung) return false;
    step();
  }
  return true;
}

// Pumps the main thread until done() holds; false when it still does not after kHung.
inline bool pumpUntil(const std::function<bool()>& done) {
  return stepUntil(done, [] { hostkit::app::MainThread::waitAndPump(std::chrono::milliseconds(5)); });
}

}  // namespace test_support
