/*
 * Checks the order in which Event calls its listeners, and what removing, adding and cancelling do
 * while a dispatch runs.
 */
#include "hostkit/app/Event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using hostkit::app::Event;

TEST(Event, CallsListenersByPriorityThenInOrderAdded) {
  Event<int> event;
  std::vector<std::string> calls;
  event.add([&](int v) { calls.push_back('a' + std::to_string(v)); });
  // The second argument makes a listener run once, the third is its priority. Those without a
  // priority run between 5 and -1, and "once" is missing from the second round.
  event.add([&](int v) { calls.push_back("high" + std::to_string(v)); }, false, 5);
  event.add([&](int v) { calls.push_back("once" + std::to_string(v)); }, true);
  event.add([&](int v) { calls.push_back("low" + std::to_string(v)); }, false, -1);
  event.dispatch(1);
  event.dispatch(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"high1", "a1", "once1", "low1", "high2", "a2", "low2"}));
}

TEST(Event, ChangesDuringADispatchAndCancel) {
  Event<> event;
  std::vector<std::string> calls;
  Event<>::Id second = 0;
  event.add([&] {
    calls.push_back("first");
    event.remove(second);                          // removed while dispatching: no longer runs
    event.add([&] { calls.push_back("added"); });  // runs from the next dispatch
  });
  // The first listener captures this id by reference, so it must be set before the dispatch.
  second = event.add([&] { calls.push_back("second"); });
  event.dispatch();
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));

  Event<> stopping;
  int after = 0;
  stopping.add([&] { stopping.cancel(); });
  stopping.add([&] { ++after; });
  stopping.dispatch();
  EXPECT_EQ(after, 0);
  stopping.removeAll();
  EXPECT_TRUE(stopping.empty());
}
