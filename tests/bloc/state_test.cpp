/*
 * Checks StateManager, which keeps the running state of elements in records looked up by element,
 * and the pools those records come from. Tests add records for elements, change them and remove
 * them, then look at what the manager still finds and at the pool lengths. Records must come back
 * to their pool reset, since the next element to take one relies on its starting values. The last
 * tests cover the unique keys of items and the table of element names.
 */
#include <gtest/gtest.h>

#include "bloc/StateManager.h"
#include "bloc/Utility.h"
#include "bloc/element/Element.h"

namespace {

using namespace bloc;

// The two elements serve only as keys for records. They and the manager are built before SetUp
// runs, so their constructors cannot count on initRuntime().
class StateTest : public ::testing::Test {
 protected:
  void SetUp() override { initRuntime(); }
  element::NullElement a, b;
  StateManager manager;
};

TEST_F(StateTest, MissingRecordsFailWithTheirKind) {
  struct Case {
    std::function<void()> get;
    const char* message;
  } cases[] = {
      {[&] { manager.getCountState(a); }, "Failed to get state: CountState"},
      {[&] { manager.getBranchState(a); }, "Failed to get state: ConditionalBranchState"},
      {[&] { manager.getVectorState(a); }, "Failed to get state: VectorState"},
      {[&] { manager.getParallelState(a); }, "Failed to get state: ParallelState"},
  };
  for (auto& c : cases) {
    try {
      c.get();
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // A missing variable record is no error: this getter answers null where the four above throw.
  EXPECT_EQ(manager.getVariableState(a), nullptr);
}

// countUp() adds one and then tells whether the limit is reached. With limit 3 the third call is
// the first to say so, and a fourth still counts on to 4. With limit 0 the very first call is
// true.
TEST_F(StateTest, CountUp) {
  manager.addCountState(a, 3);
  auto& s = manager.getCountState(a);
  EXPECT_FALSE(s.countUp());
  EXPECT_FALSE(s.countUp());
  EXPECT_TRUE(s.countUp());
  EXPECT_TRUE(s.countUp());
  EXPECT_EQ(s.count, 4);

  manager.addCountState(b, 0);
  EXPECT_TRUE(manager.getCountState(b).countUp());
}

// Removing a record that is not there does nothing, so callers need not check first.
TEST_F(StateTest, RemoveCountStateTwiceIsHarmless) {
  manager.addCountState(a, 2);
  manager.removeCountState(a);
  EXPECT_FALSE(manager.hasCountState(a));
  manager.removeCountState(a);
  EXPECT_EQ(manager.recordCount(), 0u);
}

TEST_F(StateTest, ReleaseAllReturnsEveryRecordReset) {
  auto& countPool = state::CountState::pool();
  auto& valuePool = state::VariableValue::pool();
  int countBefore = countPool.length();
  int valuesBefore = valuePool.length();

  manager.addCountState(a, 5);
  manager.addCountState(a, 7);                      // a second record for the same element
  EXPECT_EQ(manager.getCountState(a).maxCount, 5);  // the first one wins
  manager.getCountState(a).count = 4;
  manager.getCountState(a).hasStep = true;
  element::VariableName x("x"), y("y");
  auto& vars = manager.getOrCreateVariableState(b);
  // A second request must find the existing record, or variables stored through the first
  // reference would be lost to later look-ups.
  EXPECT_EQ(&manager.getOrCreateVariableState(b), &vars);
  // These values are taken from their own pool and handed to the map, so releasing the variable
  // record must give them back too; the value pool's length below shows it.
  for (auto* name : {&x, &y}) {
    auto* v = valuePool.get();
    v->value = 9;
    vars.variableMap.insert(name->key, v);
  }
  manager.addVectorState(a);
  manager.getVectorState(a).value.setCartesian(1, 1);
  manager.getVectorState(a).hasValue = true;

  manager.releaseAll();
  EXPECT_EQ(manager.recordCount(), 0u);
  EXPECT_EQ(countPool.length(), countBefore);
  EXPECT_EQ(valuePool.length(), valuesBefore);
  // A record taken now must show none of the values written above, such as the count of 4. It is
  // put back so that the pool keeps its length.
  auto* back = countPool.get();
  EXPECT_EQ(back->count, 0);
  EXPECT_FALSE(back->isCompleted);
  EXPECT_FALSE(back->hasStep);
  countPool.put(back);
  auto* value = valuePool.get();
  EXPECT_EQ(value->value, 0);
  valuePool.put(value);
  auto* vs = state::VectorState::pool().get();
  EXPECT_FALSE(vs->hasValue);
  EXPECT_EQ(vs->value.get_x(), 0);
  state::VectorState::pool().put(vs);
}

// Records kept in the manager and records from the pool, added, removed and
// added again in turn: each element finds its own record, the first one added
// for it, and none once it was removed.
TEST_F(StateTest, CountRecordsAreFoundByTheirElementOnly) {
  element::NullElement e[6];
  // A negative limit means no record may be found. Otherwise the limit identifies the record, as
  // no two records in this test share one. The fatal check leaves only this lambda, not the test.
  auto expectFound = [&](const std::vector<int>& limits) {
    for (std::size_t i = 0; i < 6; ++i) {
      state::CountState* record = manager.findCountState(e[i]);
      if (limits[i] < 0) {
        EXPECT_EQ(record, nullptr) << i;
      } else {
        ASSERT_NE(record, nullptr) << i;
        EXPECT_EQ(record->maxCount, limits[i]) << i;
      }
    }
  };
  for (int i = 0; i < 6; ++i) manager.addCountState(e[i], 10 + i);
  expectFound({10, 11, 12, 13, 14, 15});
  manager.removeCountState(e[1]);
  manager.removeCountState(e[4]);
  expectFound({10, -1, 12, 13, -1, 15});
  manager.addCountState(e[4], 24);  // takes the record e[1] gave back
  manager.addCountState(e[1], 21);
  manager.addCountState(e[2], 32);  // a second one: the first stays found
  expectFound({10, 21, 12, 13, 24, 15});
  manager.removeCountState(e[2]);  // the second one is found by no look-up
  expectFound({10, 21, -1, 13, 24, 15});
  manager.releaseAll();
  expectFound({-1, -1, -1, -1, -1, -1});
  manager.addCountState(e[5], 45);
  manager.addCountState(e[5], 55);  // a second one kept in the manager
  expectFound({-1, -1, -1, -1, -1, 45});
  manager.removeCountState(e[5]);
  expectFound({-1, -1, -1, -1, -1, -1});
}

// Takes one record more than the pool holds: with 10 free, the eleventh is created on demand.
// Giving all back leaves the pool one longer than before.
TEST_F(StateTest, PoolGrowsPastItsFirstSize) {
  auto& pool = state::CountState::pool();
  int start = pool.length();
  std::size_t created = pool.createdOnDemand();
  std::vector<state::CountState*> taken;
  for (int i = 0; i < start + 1; ++i) taken.push_back(pool.get());
  EXPECT_EQ(pool.createdOnDemand(), created + 1);
  for (auto* s : taken) s->put();
  EXPECT_EQ(pool.length(), start + 1);
}

// Elements, patterns and variable names must not share keys with each other, even though they are
// different types.
TEST_F(StateTest, ItemKeysAreUnique) {
  element::NullElement e1, e2;
  NullPattern p;
  element::VariableName n("n");
  EXPECT_NE(e1.key, e2.key);
  EXPECT_NE(e2.key, p.key);
  EXPECT_NE(p.key, n.key);
}

// Look-up needs the full name in exact case; the keyword alone, "wait", is not enough.
TEST(ElementNameTest, LookupByName) {
  using namespace bloc::element;
  EXPECT_EQ(indexOf(*elementNameByName("wait_element")), 17);
  EXPECT_EQ(indexOf(*elementNameByName("null_element")), 29);
  EXPECT_FALSE(elementNameByName("Wait_element"));
  EXPECT_FALSE(elementNameByName("wait"));
  EXPECT_FALSE(elementNameByName(""));
  // Each of the first eight names has its shot_ partner exactly eight places later, so a name
  // inserted among them breaks the pairing.
  for (int i = 0; i < 8; ++i) {
    auto own = keywordOf(static_cast<ElementName>(i));
    auto shot = keywordOf(static_cast<ElementName>(i + 8));
    EXPECT_EQ(std::string("shot_") + std::string(own), shot);
  }
  // Stops before 29, the null element.
  for (int i = 0; i < 29; ++i) {
    auto name = static_cast<ElementName>(i);
    EXPECT_EQ(std::string(keywordOf(name)) + "_element", nameOf(name));
  }
}

}  // namespace
