#pragma once
// Calls handed to the main thread from any thread: a worker's completion, a step the main thread
// takes between frames. They wait here in the order they were posted until the main thread
// takes them; it runs them when it pumps its work, as the event loop does before each update.
#include <chrono>
#include <cstddef>
#include <functional>

namespace hostkit::system {

class MainQueue {
 public:
  // Queues a call. Safe from any thread.
  static void post(std::function<void()> call);
  // The call posted first and not yet taken; an empty function when there is none.
  static std::function<void()> take();
  // Calls posted and not yet taken.
  static std::size_t pending();
  // Waits until a call is there or `deadline` has come.
  static void waitUntil(std::chrono::steady_clock::time_point deadline);
};

}  // namespace hostkit::system
