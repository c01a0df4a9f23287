#include "hostkit/system/BackgroundWorker.h"

#include <mutex>
#include <thread>
#include <unordered_map>

#include "hostkit/system/MainQueue.h"

namespace hostkit::system {

namespace {

std::atomic<int> activeRuns{0};

// Worker threads are joined when their completion reaches the main thread, or at exit.
struct Threads {
  std::mutex mutex;
  std::unordered_map<std::uint64_t, std::thread> running;
  std::uint64_t lastId = 0;
  ~Threads() {
    for (auto& [id, thread] : running)
      if (thread.joinable()) thread.join();
  }
};

Threads& threads() {
  static Threads t;
  return t;
}

void join(std::uint64_t id) {
  std::thread thread;
  {
    std::lock_guard lock(threads().mutex);
    auto it = threads().running.find(id);
    if (it == threads().running.end()) return;
    thread = std::move(it->second);
    threads().running.erase(it);
  }
  if (thread.joinable()) thread.join();
}

}  // namespace

std::string WorkerResult::message() const {
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error";
  }
}

std::shared_ptr<BackgroundWorker> BackgroundWorker::run(Job job, Completion completion) {
  // The main thread's queue must outlive the thread registry, whose destructor (at exit) joins
  // threads that may still post into the queue; statics die in reverse order of creation.
  (void)MainQueue::pending();
  std::shared_ptr<BackgroundWorker> worker(new BackgroundWorker());
  ++activeRuns;
  std::lock_guard lock(threads().mutex);
  const std::uint64_t id = ++threads().lastId;
  threads().running.emplace(
      id, std::thread([worker, id, job = std::move(job), completion = std::move(completion)]() mutable {
        WorkerResult result;
        try {
          if (job) result.value = job();
        } catch (...) {
          result.value.reset();
          result.error = std::current_exception();
        }
        MainQueue::post([worker, id, completion = std::move(completion), result = std::move(result)]() mutable {
          join(id);
          --activeRuns;
          worker->_completed = true;
          if (!worker->_canceled && completion) completion(std::move(result));
        });
      }));
  return worker;
}

void BackgroundWorker::cancel() { _canceled = true; }

void BackgroundWorker::joinAll() {
  std::unordered_map<std::uint64_t, std::thread> running;
  {
    std::lock_guard lock(threads().mutex);
    running.swap(threads().running);
  }
  // A thread's completion, when it reaches the main thread, finds its thread gone: nothing to join.
  for (auto& [id, thread] : running)
    if (thread.joinable()) thread.join();
}

int BackgroundWorker::active() { return activeRuns.load(); }

}  // namespace hostkit::system
