#pragma once
// Background work: a job runs on a thread of its own; its result comes back to the main thread,
// where the completion runs between frames (posted into the main thread's queue, MainQueue,
// which the event loop empties before each update).
//
//   auto worker = BackgroundWorker::run(
//       [paths] { return std::any(parseAll(paths)); },          // worker thread
//       [](WorkerResult result) { use(result.value); });          // main thread
//
// Every run delivers exactly one completion unless it is cancelled first. An exception thrown
// by the job is caught on the worker thread and handed to the completion as the result's error;
// it never ends the program there. The job must only read shared data that nobody changes
// while it runs (assets, its own arguments).
#include <any>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace hostkit::system {

struct WorkerResult {
  std::any value;            // what the job returned (empty after an error)
  std::exception_ptr error;  // set when the job threw

  bool failed() const { return error != nullptr; }
  // The error's message (what() of a std::exception), empty when the job succeeded.
  std::string message() const;
  // Throws the job's error again, if any.
  void rethrow() const {
    if (error) std::rethrow_exception(error);
  }
};

class BackgroundWorker {
 public:
  using Job = std::function<std::any()>;
  using Completion = std::function<void(WorkerResult)>;

  // Starts `job` on a new thread. `completion` (may be empty) runs on the main thread once the
  // job has ended. The returned handle may be dropped: the run goes on and completes anyway.
  static std::shared_ptr<BackgroundWorker> run(Job job, Completion completion);

  // The completion will not run (the job itself is not interrupted). An owner whose lifetime may
  // end before the completion arrives cancels in its destroy. Main thread only.
  void cancel();
  bool canceled() const { return _canceled; }
  // Whether the completion has run (or was skipped because of `cancel`).
  bool completed() const { return _completed; }

  // Runs still going or awaiting their completion.
  static int active();

  // Waits until the thread of every run started so far has ended; their completions still
  // arrive as usual. Main thread only, before the process forks: a thread caught holding a lock
  // (the allocator's, most often) at the fork leaves the child waiting on it for ever.
  static void joinAll();

 private:
  BackgroundWorker() = default;
  std::atomic<bool> _canceled{false};
  bool _completed = false;
};

}  // namespace hostkit::system
