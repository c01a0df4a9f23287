/*
 * Checks that BackgroundWorker runs jobs on other threads and hands each WorkerResult, a value or
 * an error, to a completion on the main thread. Completions run only while the main thread pumps,
 * so the tests start their runs and then wait in pumpUntil for a local that the completion sets.
 * The lambdas capture those locals by reference, so a test has to see its runs through before it
 * returns.
 */
#include "hostkit/system/BackgroundWorker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "hostkit/app/MainThread.h"
#include "support/pump_until.h"

using hostkit::app::MainThread;
using hostkit::system::BackgroundWorker;
using hostkit::system::WorkerResult;

namespace {

using test_support::pumpUntil;

// Not derived from std::exception, so it has no what() to read: the message falls back to "Unknown
// error", while rethrow() still gives back the type and its code.
struct MyError {
  int code;
};

}  // namespace

TEST(BackgroundWorker, RunsTheJobOffTheMainThreadAndCompletesOnIt) {
  const auto mainThread = std::this_thread::get_id();
  // The worker writes jobThread without a lock. That holds because it is read only after done is
  // set, and the completion sets done once the job has returned.
  std::thread::id jobThread, completionThread;
  std::vector<int> result;
  bool done = false;
  BackgroundWorker::run(
      [&] {
        jobThread = std::this_thread::get_id();
        return std::any(std::vector<int>{1, 2, 3});
      },
      [&](WorkerResult r) {
        completionThread = std::this_thread::get_id();
        EXPECT_FALSE(r.failed());
        result = std::any_cast<std::vector<int>>(r.value);
        done = true;
      });
  EXPECT_FALSE(done) << "nothing completes before the main thread pumps";
  ASSERT_TRUE(pumpUntil([&] { return done; }));
  EXPECT_NE(jobThread, mainThread);
  EXPECT_EQ(completionThread, mainThread);
  EXPECT_EQ(result, (std::vector<int>{1, 2, 3}));
}

TEST(BackgroundWorker, AThrowingJobHandsItsErrorToTheCompletion) {
  struct Case {
    std::function<std::any()> job;
    std::string message;
  };
  const Case cases[] = {
      {[]() -> std::any { throw std::runtime_error("Invalid pattern"); }, "Invalid pattern"},
      {[]() -> std::any { throw MyError{3}; }, "Unknown error"},
  };
  for (const Case& c : cases) {
    std::optional<WorkerResult> outcome;
    BackgroundWorker::run(c.job, [&](WorkerResult r) { outcome = std::move(r); });
    ASSERT_TRUE(pumpUntil([&] { return outcome.has_value(); })) << c.message;
    EXPECT_TRUE(outcome->failed());
    EXPECT_FALSE(outcome->value.has_value());
    EXPECT_EQ(outcome->message(), c.message);
  }
  // The error keeps its type for a completion that wants it.
  std::optional<WorkerResult> outcome;
  BackgroundWorker::run([]() -> std::any { throw MyError{7}; }, [&](WorkerResult r) { outcome = std::move(r); });
  ASSERT_TRUE(pumpUntil([&] { return outcome.has_value(); }));
  try {
    outcome->rethrow();
    FAIL() << "no error";
  } catch (const MyError& e) {
    EXPECT_EQ(e.code, 7);
  }
}

TEST(BackgroundWorker, ACancelledRunDeliversNothingAndManyRunsAllComplete) {
  bool cancelledRan = false;
  auto cancelled = BackgroundWorker::run([] { return std::any(1); }, [&](WorkerResult) { cancelledRan = true; });
  cancelled->cancel();

  constexpr int kRuns = 16;
  std::vector<int> completions;
  for (int i = 0; i < kRuns; ++i) {
    BackgroundWorker::run([i] { return std::any(i); },
                          [&](WorkerResult r) { completions.push_back(std::any_cast<int>(r.value)); });
  }
  // Waiting for the cancelled run as well gives its completion every chance to arrive before
  // cancelledRan is checked, and lets active() fall to 0.
  ASSERT_TRUE(pumpUntil([&] { return completions.size() == kRuns && cancelled->completed(); }));
  EXPECT_FALSE(cancelledRan);
  // Runs may finish in any order. Once sorted, the values must equal their indexes 0 to 15, so a
  // lost or doubled completion shows up: a second 3 in place of 4 would leave 3 at index 4.
  std::sort(completions.begin(), completions.end());
  for (int i = 0; i < kRuns; ++i) EXPECT_EQ(completions[i], i);
  EXPECT_EQ(BackgroundWorker::active(), 0);
}

TEST(BackgroundWorker, JoinAllWaitsForEveryJobAndTheirCompletionsStillArrive) {
  constexpr int kRuns = 8;
  // Atomic because several jobs may raise it at once; completions needs no lock, as only the
  // pumping main thread touches it.
  std::atomic<int> returned{0};
  std::vector<int> completions;
  for (int i = 0; i < kRuns; ++i) {
    BackgroundWorker::run(
        [i, &returned] {
          // Long enough that the main thread reaches joinAll before most of these end.
          for (int spin = 0; spin < 20000; ++spin) std::this_thread::yield();
          ++returned;
          return std::any(i);
        },
        [&](WorkerResult r) { completions.push_back(std::any_cast<int>(r.value)); });
  }
  BackgroundWorker::joinAll();
  EXPECT_EQ(returned.load(), kRuns);
  EXPECT_TRUE(completions.empty()) << "completions run only when the main thread pumps";

  ASSERT_TRUE(pumpUntil([&] { return completions.size() == kRuns; }));
  std::sort(completions.begin(), completions.end());
  for (int i = 0; i < kRuns; ++i) EXPECT_EQ(completions[i], i);
  EXPECT_EQ(BackgroundWorker::active(), 0);
  BackgroundWorker::joinAll();  // nothing left to join
}
