// Substates: when they open, close and are replaced, which levels of the chain
// are updated and drawn, and in which order the callbacks run.

#include "gx/game_support.h"

using namespace game_test;
using gx::GxG;

namespace {

class Substates : public ::testing::Test {
 public:
  void SetUp() override {
    GxG::initStatics();
    GxG::inputs->list.clear();
    input = std::make_unique<LoggingInput>(log);
    GxG::inputs->list.push_back(input.get());
  }
  void TearDown() override {
    parent.destroy();
    GxG::inputs->list.clear();
  }

  // A logging substate with logging callbacks, owned by the parent.
  LoggingState* make(const std::string& name) {
    auto sub = std::make_unique<LoggingState>(log, name);
    LoggingState* raw = sub.get();
    raw->openCallback = [this, name] { log.push_back(name + ".open"); };
    raw->closeCallback = [this, name] { log.push_back(name + ".close"); };
    owned.push_back(std::move(sub));
    return raw;
  }

  // One step of the chain; returns what it logged.
  Log step() {
    log.clear();
    parent.tryUpdate(1.0 / 60);
    return log;
  }

  Log log;
  std::unique_ptr<LoggingInput> input;
  std::vector<std::unique_ptr<LoggingState>> owned;
  LoggingState parent{log, "P"};
};

TEST_F(Substates, OpenedDuringTheParentsUpdateItIsCreatedThenAndUpdatedFromTheNextStep) {
  LoggingState* sub = make("S");
  parent.onUpdate = [&] { parent.openSubState(sub); };
  EXPECT_EQ(step(), (Log{"P.update", "input.reset", "S.create", "S.open"}));
  parent.onUpdate = nullptr;
  EXPECT_EQ(sub->_parentState, &parent);
  EXPECT_EQ(step(), (Log{"S.update"}));
  log.clear();
  parent.draw();
  EXPECT_EQ(log, (Log{"P.draw", "S.draw"}));
}

TEST_F(Substates, ClosingFromItsOwnUpdateTakesEffectAtTheNextStep) {
  LoggingState* sub = make("S");
  parent.openSubState(sub);
  step();
  sub->onUpdate = [&] { sub->close(); };
  EXPECT_EQ(step(), (Log{"S.update"}));
  EXPECT_EQ(step(), (Log{"S.close", "S.destroy"}));  // only the reset
  EXPECT_EQ(parent.subState, nullptr);
  EXPECT_EQ(step(), (Log{"P.update"}));
  sub->close();  // no longer open: nothing
  EXPECT_FALSE(parent._requestSubStateReset);
}

TEST_F(Substates, RequestsInOneStep) {
  struct Case {
    const char* name;
    std::function<void(Substates&, LoggingState*, LoggingState*)> request;
    Log expected;
  };
  const std::vector<Case> cases = {
      // The close only sets the flag: a stays requested.
      {"open then close",
       [](Substates& t, LoggingState* a, LoggingState*) {
         t.parent.openSubState(a);
         t.parent.closeSubState();
       },
       {"P.update", "input.reset", "a.create", "a.open"}},
      // The replaced request is destroyed, never created.
      {"open a then b",
       [](Substates& t, LoggingState* a, LoggingState* b) {
         t.parent.openSubState(a);
         t.parent.openSubState(b);
       },
       {"a.destroy", "P.update", "input.reset", "b.create", "b.open"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoggingState* a = make("a");
    LoggingState* b = make("b");
    log.clear();
    c.request(*this, a, b);
    parent.tryUpdate(1.0 / 60);
    EXPECT_EQ(log, c.expected);
    parent.closeSubState();
    parent.resetSubState();
  }
}

TEST_F(Substates, OpeningAnotherClosesAndDestroysTheOpenOneFirst) {
  LoggingState* a = make("a");
  LoggingState* b = make("b");
  parent.openSubState(a);
  step();
  a->onUpdate = [&] { parent.openSubState(b); };
  step();
  EXPECT_EQ(step(), (Log{"a.close", "a.destroy", "input.reset", "b.create", "b.open"}));
}

TEST_F(Substates, PersistentUpdateKeepsTheParentRunningWithoutResettingInputs) {
  parent.persistentUpdate = true;
  LoggingState* sub = make("S");
  parent.openSubState(sub);
  EXPECT_EQ(step(), (Log{"P.update", "S.create", "S.open"}));
  EXPECT_EQ(step(), (Log{"P.update", "S.update"}));
}

TEST_F(Substates, AKeptSubstateIsCreatedOnceAndReopeningTheOpenOneKeepsIt) {
  parent.destroySubStates = false;
  LoggingState* sub = make("S");
  parent.openSubState(sub);
  step();
  // Requested from outside the chain: the parent's level finds the flag
  // before the substate's turn.
  parent.closeSubState();
  EXPECT_EQ(step(), (Log{"S.close"}));
  parent.openSubState(sub);
  EXPECT_EQ(step(), (Log{"P.update", "input.reset", "S.open"}));

  // With destroySubStates on, asking again for the open substate does not
  // destroy it: it is closed and opened again.
  parent.destroySubStates = true;
  parent.openSubState(sub);
  EXPECT_EQ(step(), (Log{"S.close", "input.reset", "S.open"}));
  EXPECT_EQ(parent.subState, sub);
  EXPECT_TRUE(sub->get_exists());
}

TEST_F(Substates, APendingResetInTheMiddleOfAChainStopsThePass) {
  LoggingState* middle = make("M");
  LoggingState* bottom = make("B");
  middle->persistentUpdate = true;
  parent.persistentUpdate = true;
  parent.openSubState(middle);
  step();
  middle->openSubState(bottom);
  step();
  EXPECT_EQ(step(), (Log{"P.update", "M.update", "B.update"}));
  middle->closeSubState();
  EXPECT_EQ(step(), (Log{"P.update", "M.update", "B.close", "B.destroy"}));
}

TEST_F(Substates, DestroyingTheParentDestroysTheOpenSubstateAndOwnedOnesAreFreed) {
  auto sub = std::make_unique<LoggingState>(log, "S");
  parent.openSubState(std::move(sub));
  step();
  log.clear();
  parent.destroy();
  EXPECT_EQ(log, (Log{"P.destroy", "S.destroy"}));
  EXPECT_EQ(parent.subState, nullptr);
}

}  // namespace
