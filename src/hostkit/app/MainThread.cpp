/*
 * Runs posted calls and one-shot timers on one thread: posts go through system::MainQueue, timers
 * sit in a map sorted by due time, and pump empties the first before the second. waitAndPump
 * blocks on the queue no longer than the earliest timer allows. The timer map and id counter have
 * no lock.
 */
#include "hostkit/app/MainThread.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

#include "hostkit/system/MainQueue.h"
#include "hostkit/system/System.h"

namespace hostkit::app {

namespace {

std::atomic<std::thread::id> mainThreadId{};

// Due time (ms, then id to keep the start order of equal times) -> timer. Main thread only.
std::map<std::pair<double, Timer::Id>, std::function<void()>>& timers() {
  static std::map<std::pair<double, Timer::Id>, std::function<void()>> t;
  return t;
}
Timer::Id lastTimerId = 0;

}  // namespace

void MainThread::adopt() { mainThreadId = std::this_thread::get_id(); }

bool MainThread::isCurrent() { return mainThreadId.load() == std::this_thread::get_id(); }

void MainThread::post(std::function<void()> call) { system::MainQueue::post(std::move(call)); }

int MainThread::pump() {
  if (mainThreadId.load() == std::thread::id{}) adopt();
  int ran = 0;
  // Counted once, so a call that posts another leaves it for the next pump.
  const std::size_t count = system::MainQueue::pending();
  for (std::size_t i = 0; i < count; ++i) {
    std::function<void()> call = system::MainQueue::take();
    if (!call) break;
    ++ran;
    call();
  }
  // Timers due now; a timer started by one of them waits for a later pump.
  const double now = system::System::getTimerPrecise();
  auto& t = timers();
  const Timer::Id newest = lastTimerId;
  for (;;) {
    // Ids only grow: with newest at 7, a zero-delay timer 8 started by a callback is skipped. The
    // search restarts at the front because a callback may change the map.
    auto it = t.begin();
    while (it != t.end() && it->first.first <= now && it->first.second > newest) ++it;
    if (it == t.end() || it->first.first > now) break;
    // Taken out before it runs, so a callback that throws is not run again, and cancelling its own
    // id returns false.
    auto call = std::move(it->second);
    t.erase(it);
    ++ran;
    call();
  }
  return ran;
}

int MainThread::waitAndPump(std::chrono::milliseconds maxWait) {
  auto deadline = std::chrono::steady_clock::now() + maxWait;
  if (!timers().empty()) {
    double untilTimer = timers().begin()->first.first - system::System::getTimerPrecise();
    // An overdue timer gives no wait; 2.5 ms becomes 2500 microseconds.
    auto timerAt = std::chrono::steady_clock::now() +
                   std::chrono::microseconds(static_cast<long long>(std::max(0.0, untilTimer) * 1000.0));
    deadline = std::min(deadline, timerAt);
  }
  system::MainQueue::waitUntil(deadline);
  return pump();
}

std::size_t MainThread::pendingCalls() { return system::MainQueue::pending(); }

std::size_t MainThread::pendingTimers() { return timers().size(); }

Timer::Id Timer::start(double delayMs, std::function<void()> call) {
  Id id = ++lastTimerId;
  timers().emplace(std::make_pair(system::System::getTimerPrecise() + std::max(0.0, delayMs), id), std::move(call));
  return id;
}

bool Timer::cancel(Id id) {
  auto& t = timers();
  // The map is ordered by due time, so finding an id takes a full scan.
  for (auto it = t.begin(); it != t.end(); ++it) {
    if (it->first.second == id) {
      t.erase(it);
      return true;
    }
  }
  return false;
}

}  // namespace hostkit::app
