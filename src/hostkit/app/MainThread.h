#pragma once
// Work handed to the main thread: calls posted from any thread (worker completions) and
// one-shot timers. The application's event loop pumps both once per frame, before the update
// event; code without a window (tests, tools) pumps them itself with `pump` or `waitAndPump`.
#include <chrono>
#include <cstdint>
#include <functional>

namespace hostkit::app {

class MainThread {
 public:
  // Makes the calling thread the main thread. The application does this when it is created;
  // otherwise the first thread that pumps becomes the main thread.
  static void adopt();
  static bool isCurrent();

  // Queues a call to run on the main thread at the next pump. Safe from any thread.
  static void post(std::function<void()> call);

  // Runs, on the calling thread, the calls posted before this pump began (in the order they
  // were posted), then the timers that are due (in order of their due time). Returns how many
  // ran. An exception thrown by a call leaves this pump; calls not yet run stay queued.
  static int pump();

  // Waits until a call is posted, a timer falls due or `maxWait` has passed, then pumps.
  static int waitAndPump(std::chrono::milliseconds maxWait);

  // Calls posted and not yet run, and timers not yet fired or cancelled.
  static std::size_t pendingCalls();
  static std::size_t pendingTimers();
};

// One-shot timers that fire on the main thread (from `MainThread::pump`). Use them from the main
// thread only. An owner that can be destroyed before its timer fires cancels it.
class Timer {
 public:
  using Id = std::uint64_t;
  // Calls `call` once, at the first pump at least `delayMs` milliseconds from now.
  static Id start(double delayMs, std::function<void()> call);
  // Cancels a timer; false when it has already fired or been cancelled.
  static bool cancel(Id id);
};

}  // namespace hostkit::app
