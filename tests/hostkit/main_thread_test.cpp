/*
 * Exercises the queue of calls for the main thread and the timers, both of which run from the same
 * pump. Queue and timers are shared by the whole process, so each test pumps or cancels what it
 * started; a leftover would upset the counts of the next one.
 */
#include "hostkit/app/MainThread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using hostkit::app::MainThread;
using hostkit::app::Timer;

TEST(MainThread, RunsPostedCallsInOrderFromAnyThread) {
  std::vector<std::string> calls;
  MainThread::post([&] { calls.push_back("first"); });
  std::thread other([&] { MainThread::post([&] { calls.push_back("from worker"); }); });
  // Joined before the next post, so the worker's call is surely second in the queue.
  other.join();
  MainThread::post([&] {
    calls.push_back("third");
    MainThread::post([&] { calls.push_back("posted while pumping"); });
  });
  EXPECT_EQ(MainThread::pump(), 3);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "from worker", "third"}));
  EXPECT_EQ(MainThread::pump(), 1) << "a call posted during a pump waits for the next one";
  EXPECT_EQ(calls.back(), "posted while pumping");
  EXPECT_TRUE(MainThread::isCurrent());
}

TEST(MainThread, AFailingCallLeavesTheRestQueued) {
  bool later = false;
  MainThread::post([] { throw std::runtime_error("boom"); });
  MainThread::post([&] { later = true; });
  EXPECT_THROW(MainThread::pump(), std::runtime_error);
  EXPECT_FALSE(later);
  // The call that threw has left the queue, so this pump does not throw again.
  MainThread::pump();
  EXPECT_TRUE(later);
}

TEST(Timer, FiresDueTimersInOrderAndNotCancelledOnes) {
  std::vector<std::string> fired;
  Timer::start(0, [&] { fired.push_back("a"); });
  auto cancelled = Timer::start(0, [&] { fired.push_back("cancelled"); });
  Timer::start(0, [&] {
    fired.push_back("b");
    Timer::start(0, [&] { fired.push_back("started by b"); });
  });
  // Still pending after both pumps, so it alone makes up the count of 1 below.
  auto far = Timer::start(1e9, [&] { fired.push_back("far"); });
  EXPECT_TRUE(Timer::cancel(cancelled));
  EXPECT_FALSE(Timer::cancel(cancelled));

  MainThread::pump();
  EXPECT_EQ(fired, (std::vector<std::string>{"a", "b"}));
  MainThread::pump();
  EXPECT_EQ(fired, (std::vector<std::string>{"a", "b", "started by b"}));
  EXPECT_EQ(MainThread::pendingTimers(), 1u);
  EXPECT_TRUE(Timer::cancel(far));
  EXPECT_EQ(MainThread::pendingTimers(), 0u);
}
