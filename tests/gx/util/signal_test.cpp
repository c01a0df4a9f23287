/*
 * Checks how a signal keeps and calls its listeners: in the order they were added, one entry per
 * identity, with values passed through unchanged. Most of the cases change the list while it is
 * being walked. A removal made during a dispatch is queued and takes effect when the outermost
 * dispatch ends, while an added listener is still called in the same dispatch. The tests observe
 * this through a log of names that the listeners append to, read after one dispatch and again
 * after a second one, which shows what the first left behind.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "gx/util/GxSignal.h"

using gx::util::GxListener;
using gx::util::GxSignal0;
using gx::util::GxSignal1;
using gx::util::GxSignal2;

namespace {

// A plain function captures nothing, so freeA reaches its log through this pointer. It has to be
// set before a dispatch that calls freeA, and is reset afterwards because the log is local to the
// test.
std::vector<std::string>* freeLog = nullptr;
void freeA() { freeLog->push_back("free"); }

struct Recorder {
  std::vector<std::string> log;
  void onA() { log.push_back("A"); }
  void onB() { log.push_back("B"); }
  void onValue(int v) { log.push_back("v" + std::to_string(v)); }
};

struct SignalTest : ::testing::Test {
  GxSignal0 signal;
  std::vector<std::string> log;
  // Each call makes a new closure with an identity of its own: two listeners made with the same
  // name are not equal. To remove one later, a test must keep the listener it added.
  GxListener<> named(const std::string& name) {
    return [this, name] { log.push_back(name); };
  }
  // Swapping leaves the log empty, so the next take() shows only the calls made since this one.
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }
};

TEST_F(SignalTest, ListenersRunInOrderAndASecondAddKeepsOneEntry) {
  GxListener<> a = named("A"), b = named("B");
  signal.add(a);
  signal.add(b);
  signal.add(a);
  EXPECT_EQ(signal.numListeners(), 2u);
  signal.dispatch();
  EXPECT_EQ(take(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(SignalTest, NullAndUnknownListenersChangeNothing) {
  signal.add(nullptr);
  signal.remove(nullptr);
  signal.remove(named("never added"));
  EXPECT_EQ(signal.numListeners(), 0u);
  signal.dispatch();
  EXPECT_EQ(signal.numPendingRemovals(), 0u);
  EXPECT_FALSE(signal.isProcessingListeners());
}

TEST(UtilSignal, BoundMethodsAndFunctionsCompareByIdentity) {
  Recorder r, other;
  EXPECT_EQ(GxListener<>::bind(&r, &Recorder::onA), GxListener<>::bind(&r, &Recorder::onA));
  EXPECT_NE(GxListener<>::bind(&r, &Recorder::onA), GxListener<>::bind(&r, &Recorder::onB));
  EXPECT_NE(GxListener<>::bind(&r, &Recorder::onA), GxListener<>::bind(&other, &Recorder::onA));
  EXPECT_EQ(GxListener<>(&freeA), GxListener<>(&freeA));
  EXPECT_NE(GxListener<>(&freeA), GxListener<>::bind(&r, &Recorder::onA));
  GxListener<> closure = [] {};
  // A copy keeps the identity of its source, while a closure written out again is a different
  // listener even though its body is the same.
  GxListener<> copy = closure;
  EXPECT_EQ(closure, copy);
  EXPECT_NE(closure, GxListener<>([] {}));
  EXPECT_EQ(GxListener<>(), GxListener<>(nullptr));

  GxSignal0 s;
  s.add(GxListener<>::bind(&r, &Recorder::onA));
  s.add(GxListener<>::bind(&r, &Recorder::onB));
  s.remove(GxListener<>::bind(&r, &Recorder::onA));  // a second binding removes the first
  std::vector<std::string> log;
  freeLog = &log;
  s.add(&freeA);
  s.dispatch();
  freeLog = nullptr;
  EXPECT_EQ(r.log, (std::vector<std::string>{"B"}));
  EXPECT_EQ(log, (std::vector<std::string>{"free"}));
}

TEST(UtilSignal, OneAndTwoArgumentSignalsPassTheirValuesInOrder) {
  Recorder r;
  GxSignal1<int> one;
  one.add(GxListener<int>::bind(&r, &Recorder::onValue));
  one.dispatch(7);
  EXPECT_EQ(r.log, (std::vector<std::string>{"v7"}));

  GxSignal2<int, std::string> two;
  std::vector<std::string> got;
  two.add([&](int w, std::string h) { got.push_back(std::to_string(w) + "x" + h); });
  two.dispatch(640, "930");
  EXPECT_EQ(got, (std::vector<std::string>{"640x930"}));
}

// What listeners see when the list changes during a dispatch: the calls of the
// first dispatch, then of a second one.
TEST(UtilSignal, ChangesDuringADispatch) {
  using Log = std::vector<std::string>;
  // The setup fills a fresh signal; first and second are the logs expected from two dispatches of
  // it in a row.
  struct Case {
    const char* what;
    std::function<void(GxSignal0&, Log&)> setup;
    Log first;
    Log second;
  };
  auto named = [](Log& log, const char* name) -> GxListener<> { return [&log, name] { log.push_back(name); }; };
  const std::vector<Case> cases = {
      {"A removes C",
       [&](GxSignal0& s, Log& log) {
         GxListener<> c = named(log, "C");
         s.add([&s, &log, c] {
           log.push_back("A");
           s.remove(c);
         });
         s.add(named(log, "B"));
         s.add(c);
       },
       {"A", "B", "C"},
       {"A", "B"}},
      {"A adds D",
       [&](GxSignal0& s, Log& log) {
         GxListener<> d = named(log, "D");
         s.add([&s, &log, d] {
           // The second dispatch adds D again, but it is already listed, so it still runs once.
           log.push_back("A");
           s.add(d);
         });
         s.add(named(log, "B"));
       },
       {"A", "B", "D"},
       {"A", "B", "D"}},
      {"A adds D, which adds E",
       [&](GxSignal0& s, Log& log) {
         GxListener<> e = named(log, "E");
         // E is added by a listener that was itself added during this dispatch, so the walk has to
         // look at the list's current end each time and not at the length it started with.
         GxListener<> d = [&s, &log, e] {
           log.push_back("D");
           s.add(e);
         };
         s.add([&s, &log, d] {
           log.push_back("A");
           s.add(d);
         });
         s.add(named(log, "B"));
       },
       {"A", "B", "D", "E"},
       {"A", "B", "D", "E"}},
      {"B adds A again",
       [&](GxSignal0& s, Log& log) {
         GxListener<> a = named(log, "A");
         s.add(a);
         s.add([&s, &log, a] {
           log.push_back("B");
           s.add(a);  // already present: neither a second entry nor a second call
         });
       },
       {"A", "B"},
       {"A", "B"}},
      {"B removes A",
       [&](GxSignal0& s, Log& log) {
         GxListener<> a = named(log, "A");
         s.add(a);
         s.add([&s, &log, a] {
           log.push_back("B");
           s.remove(a);
         });
       },
       {"A", "B"},
       {"B"}},
      {"A removes and re-adds C",
       [&](GxSignal0& s, Log& log) {
         GxListener<> c = named(log, "C");
         // The flag lives in the closure and lasts from one dispatch to the next. Without it the
         // second dispatch would add C anew and call it, hiding that the first one had removed it.
         s.add([&s, &log, c, first = true]() mutable {
           log.push_back("A");
           if (first) {
             s.remove(c);
             s.add(c);  // finds the queued entry: C is still gone afterwards
           }
           first = false;
         });
         s.add(named(log, "B"));
         s.add(c);
       },
       {"A", "B", "C"},
       {"A", "B"}},
  };
  for (const Case& c : cases) {
    GxSignal0 s;
    Log log;
    c.setup(s, log);
    s.dispatch();
    EXPECT_EQ(log, c.first) << c.what;
    // Only the log is cleared; the signal keeps the list that the first dispatch left.
    log.clear();
    s.dispatch();
    EXPECT_EQ(log, c.second) << c.what;
  }
}

TEST_F(SignalTest, AListenerRemovingItselfRunsOnceAndIsGone) {
  // Declared before it is assigned because the closure refers to it by reference; by the time the
  // closure runs, self holds the same identity as the entry in the signal.
  GxListener<> self;
  self = [&] {
    log.push_back("self");
    signal.remove(self);
  };
  signal.add(self);
  signal.add(named("B"));
  signal.dispatch();
  signal.dispatch();
  EXPECT_EQ(take(), (std::vector<std::string>{"self", "B", "B"}));
}

TEST_F(SignalTest, NestedDispatchNeitherSkipsNorRepeatsListeners) {
  bool nested = false;
  GxListener<> a = named("A"), c = named("C"), d = named("D");
  signal.add(a);
  signal.add([&] {
    log.push_back("B");
    signal.remove(a);  // queued until the outer dispatch ends
    // Without this flag B would dispatch again from every nested call and never return. The inner
    // dispatch still calls A, since its removal waits for the outer one.
    if (!nested) {
      nested = true;
      signal.dispatch();
    }
  });
  signal.add(c);
  signal.add(d);
  signal.dispatch();
  // outer: A B [inner: A B C D] C D
  EXPECT_EQ(take(), (std::vector<std::string>{"A", "B", "A", "B", "C", "D", "C", "D"}));
  EXPECT_FALSE(signal.isProcessingListeners());
  signal.dispatch();
  EXPECT_EQ(take(), (std::vector<std::string>{"B", "C", "D"}));
}

TEST_F(SignalTest, OnceListenersRunOnceAndCannotBeMixedWithAdd) {
  GxListener<> once = named("once"), plain = named("plain");
  signal.registerListener(once, true);
  signal.add(plain);
  EXPECT_THROW(signal.registerListener(plain, true), std::runtime_error);
  try {
    // Registered a second time because EXPECT_THROW does not hand over the exception whose text is
    // checked here.
    signal.registerListener(plain, true);
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "You cannot addOnce() then add() the same listener without removing the relationship first.");
  }
  // The two refused registrations left neither an extra entry nor a changed one: plain is still a
  // lasting listener.
  EXPECT_EQ(signal.numListeners(), 2u);
  EXPECT_FALSE(signal.getHandler(plain)->dispatchOnce);
  signal.dispatch();
  signal.dispatch();
  EXPECT_EQ(take(), (std::vector<std::string>{"once", "plain", "plain"}));
}

TEST_F(SignalTest, ThrowingListenerStopsTheDispatchButLeavesTheSignalUsable) {
  GxListener<> a = named("A");
  signal.add([&] {
    // The removal is queued before the throw. The checks below show that it is still carried out
    // and that the signal no longer counts as dispatching, so the clean-up has to run on the way
    // out of an exception too.
    signal.remove(a);
    throw std::runtime_error("boom");
  });
  signal.add(a);
  EXPECT_THROW(signal.dispatch(), std::runtime_error);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(signal.isProcessingListeners());
  EXPECT_EQ(signal.getHandler(a), nullptr);
}

TEST_F(SignalTest, DestroyClearsEveryHandlerAndLaterUseDoesNothing) {
  GxListener<> a = named("A");
  auto* handler = signal.registerListener(a, false);
  ASSERT_NE(handler, nullptr);
  signal.destroy();
  EXPECT_EQ(signal.numListeners(), 0u);
  // A destroyed signal accepts the call but never runs the listener.
  signal.add(a);
  signal.dispatch();
  EXPECT_TRUE(log.empty());
}

TEST_F(SignalTest, DestroyFromInsideAListenerEndsTheDispatch) {
  signal.add([&] {
    log.push_back("A");
    signal.destroy();
  });
  // Comes after the destroying listener, so it would appear in the log if the walk went on over
  // the cleared list.
  signal.add(named("B"));
  signal.dispatch();
  EXPECT_EQ(take(), (std::vector<std::string>{"A"}));
}

}  // namespace
