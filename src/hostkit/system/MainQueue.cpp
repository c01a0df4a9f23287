/*
 * Keeps one process-wide queue of calls behind a mutex, first in, first out. Posting wakes the
 * waiters; waiting leaves the call queued, so the caller still has to take it.
 */
#include "hostkit/system/MainQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace hostkit::system {

namespace {

struct Queue {
  std::mutex mutex;
  std::condition_variable posted;
  std::deque<std::function<void()>> calls;
};

Queue& queue() {
  static Queue q;
  return q;
}

}  // namespace

void MainQueue::post(std::function<void()> call) {
  auto& q = queue();
  {
    std::lock_guard lock(q.mutex);
    q.calls.push_back(std::move(call));
  }
  q.posted.notify_all();
}

// The lock is released on return, before the caller runs the call, so that call may itself post.
std::function<void()> MainQueue::take() {
  auto& q = queue();
  std::lock_guard lock(q.mutex);
  if (q.calls.empty()) return {};
  std::function<void()> call = std::move(q.calls.front());
  q.calls.pop_front();
  return call;
}

std::size_t MainQueue::pending() {
  auto& q = queue();
  std::lock_guard lock(q.mutex);
  return q.calls.size();
}

void MainQueue::waitUntil(std::chrono::steady_clock::time_point deadline) {
  auto& q = queue();
  std::unique_lock lock(q.mutex);
  // The condition is tested before sleeping, so a call posted earlier is not missed, and again
  // after each wake-up.
  q.posted.wait_until(lock, deadline, [&] { return !q.calls.empty(); });
}

}  // namespace hostkit::system
