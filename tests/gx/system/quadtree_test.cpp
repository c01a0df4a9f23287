#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "gx/GxG.h"
#include "gx/GxObject.h"
#include "gx/group/GxTypedGroup.h"
#include "gx/system/GxQuadTree.h"
#include "support/allocation_count.h"

using counting_new::allocationsDuring;
using gx::GxG;
using gx::GxObject;
using gx::group::GxTypedGroup;
using gx::system::GxQuadTree;

namespace {

using Pair = std::pair<GxObject*, GxObject*>;

class CoreQuadTree : public ::testing::Test {
 protected:
  void SetUp() override {
    GxG::initStatics();
    setWorld(-320, -465, 640, 930, 4);
  }

  static void setWorld(double x, double y, double w, double h, int divisions) {
    GxG::worldBounds->x = x;
    GxG::worldBounds->y = y;
    GxG::worldBounds->width = w;
    GxG::worldBounds->height = h;
    GxG::worldDivisions = divisions;
  }

  // An object that moved from (lastX, lastY) to (x, y) during its last update.
  GxObject* object(GxTypedGroup<GxObject>& group, double lastX, double lastY, double x, double y, double w = 10,
                   double h = 10) {
    auto* o = group.add(std::make_unique<GxObject>(lastX, lastY, w, h));
    o->set_x(x);
    o->set_y(y);
    return o;
  }

  GxObject* still(GxTypedGroup<GxObject>& group, double x, double y, double w = 10, double h = 10) {
    return object(group, x, y, x, y, w, h);
  }

  std::vector<Pair> pairs(gx::GxBasic* a, gx::GxBasic* b = nullptr) {
    std::vector<Pair> found;
    GxG::overlap(a, b, [&](GxObject* p, GxObject* q) { found.emplace_back(p, q); });
    return found;
  }
};

bool hullsOverlap(GxObject* a, GxObject* b) {
  auto hull = [](GxObject* o, double& x, double& y, double& w, double& h) {
    x = std::min(o->get_x(), o->last->get_x());
    y = std::min(o->get_y(), o->last->get_y());
    w = o->get_width() + std::abs(o->get_x() - o->last->get_x());
    h = o->get_height() + std::abs(o->get_y() - o->last->get_y());
  };
  double ax, ay, aw, ah, bx, by, bw, bh;
  hull(a, ax, ay, aw, ah);
  hull(b, bx, by, bw, bh);
  return ax + aw > bx && bx + bw > ax && ay + ah > by && by + bh > ay;
}

}  // namespace

TEST_F(CoreQuadTree, MinimumNodeSizeAndSubdivisionDepth) {
  GxTypedGroup<GxObject> group;
  GxObject* corner = still(group, -315, -460, 1, 1);
  GxQuadTree::divisions = 4;
  GxQuadTree* root = GxQuadTree::recycle(-320, -465, 640, 930);
  root->load(&group);
  EXPECT_EQ(GxQuadTree::_min, 196);
  std::vector<GxQuadTree*> chain = {root};
  while (chain.back()->_northWestTree != nullptr) chain.push_back(chain.back()->_northWestTree);
  ASSERT_EQ(chain.size(), 4u);
  EXPECT_TRUE(chain[0]->_canSubdivide);
  EXPECT_TRUE(chain[1]->_canSubdivide);
  EXPECT_TRUE(chain[2]->_canSubdivide);   // 160 x 232.5
  EXPECT_FALSE(chain[3]->_canSubdivide);  // 80 x 116.25
  EXPECT_DOUBLE_EQ(chain[3]->height, 116.25);
  EXPECT_EQ(chain[3]->_headA->object, corner);
  EXPECT_EQ(root->_headA->object, nullptr);
  EXPECT_EQ(root->_northEastTree, nullptr);

  int freeNodes = GxQuadTree::cachedNodeCount;
  root->destroy();
  EXPECT_EQ(GxQuadTree::cachedNodeCount, freeNodes + 4);
  GxQuadTree* again = GxQuadTree::recycle(0, 0, 10, 10);
  EXPECT_EQ(again, root);  // from the free list
  EXPECT_EQ(GxQuadTree::cachedNodeCount, freeNodes + 3);
  again->destroy();
}

TEST_F(CoreQuadTree, PlacementAtEdges) {
  GxTypedGroup<GxObject> group;
  GxObject* cover = still(group, -320, -465, 640, 930);  // exactly the root
  GxObject* onMidline = still(group, 0, -400, 10, 10);   // left edge on the vertical midline
  GxQuadTree::divisions = 4;
  GxQuadTree* root = GxQuadTree::recycle(-320, -465, 640, 930);
  root->load(&group);
  EXPECT_EQ(root->_headA->object, cover);
  EXPECT_EQ(root->_headA->next, nullptr);
  ASSERT_NE(root->_northEastTree, nullptr);
  EXPECT_EQ(root->_northWestTree, nullptr);  // only touched along its edge
  // The child copied the root's list and then received the object.
  EXPECT_EQ(root->_northEastTree->_headA->object, cover);
  // The object on the midline went down the east side only.
  std::function<bool(GxQuadTree*)> holds = [&](GxQuadTree* node) {
    if (node == nullptr) return false;
    for (auto* cell = node->_headA; cell != nullptr; cell = cell->next)
      if (cell->object == onMidline) return true;
    return holds(node->_northWestTree) || holds(node->_northEastTree) || holds(node->_southEastTree) ||
           holds(node->_southWestTree);
  };
  EXPECT_TRUE(holds(root->_northEastTree));
  EXPECT_FALSE(holds(root->_southWestTree));
  root->destroy();
}

TEST_F(CoreQuadTree, OutsideObjectsDependOnSubdivision) {
  GxTypedGroup<GxObject> group;
  GxObject* a = still(group, 500, 500);
  GxObject* b = still(group, 505, 505);
  EXPECT_TRUE(pairs(&group).empty());  // outside a root that subdivides

  setWorld(0, 0, 100, 100, 1);  // cannot subdivide: takes everything
  EXPECT_EQ(pairs(&group), (std::vector<Pair>{{a, b}}));
}

TEST_F(CoreQuadTree, HullsMustOverlapStrictly) {
  struct Case {
    double lastX, x, otherX;
    bool hit;
  };
  for (Case c :
       {Case{0, 0, 10, false}, Case{0, 0, 9.5, true}, Case{-20, -10, -29, true}, Case{-20, -10, -30, false},
        Case{-20, -10, 0, false}, Case{-20, -10, -0.5, true}, Case{10, 0, 20, false}, Case{10, 0, 19.9, true}}) {
    GxTypedGroup<GxObject> group;
    object(group, c.lastX, 0, c.x, 0);
    still(group, c.otherX, 0);
    EXPECT_EQ(pairs(&group).size(), c.hit ? 1u : 0u) << c.lastX << " " << c.x << " " << c.otherX;
  }
}

TEST_F(CoreQuadTree, PairsSharingSeveralNodesAreReportedOnce) {
  GxTypedGroup<GxObject> group;
  GxObject* a = still(group, -5, -300, 10, 10);  // both straddle the vertical midline
  GxObject* b = still(group, -3, -295, 10, 10);
  GxObject* big1 = still(group, -320, -465, 640, 930);  // covers every node
  GxObject* big2 = still(group, -330, -470, 700, 950);
  for (int i = 0; i < 20; ++i) still(group, -300 + i * 30, 300, 2, 2);  // forces children
  std::vector<Pair> found = pairs(&group);
  std::map<Pair, int> counts;
  for (const Pair& p : found) ++counts[p];
  EXPECT_EQ(counts[Pair(a, b)], 1);
  EXPECT_EQ(counts[Pair(big1, big2)], 1);
  EXPECT_EQ(counts[Pair(a, big1)], 1);
  for (const auto& [pair, count] : counts) EXPECT_EQ(count, 1);
  EXPECT_EQ(found.size(), counts.size());
}

TEST_F(CoreQuadTree, CallbacksDecideAndOrder) {
  GxTypedGroup<GxObject> group;
  GxObject* first = still(group, 0, 0);
  GxObject* second = still(group, 5, 5);
  EXPECT_TRUE(GxG::overlap(&group));  // no callbacks: any overlap counts
  EXPECT_TRUE(GxG::overlap(&group, &group));
  EXPECT_FALSE(GxG::overlap());  // no current state yet

  int notified = 0;
  std::vector<Pair> asked;
  bool result = GxG::overlap(
      &group, nullptr, [&](GxObject*, GxObject*) { ++notified; },
      [&](GxObject* p, GxObject* q) {
        asked.emplace_back(p, q);
        return false;
      });
  EXPECT_FALSE(result);
  EXPECT_EQ(notified, 0);
  EXPECT_EQ(asked, (std::vector<Pair>{{first, second}}));  // earlier-added first
}

TEST_F(CoreQuadTree, TwoGroups) {
  GxTypedGroup<GxObject> bullets;
  GxTypedGroup<GxObject> targets;
  GxObject* shared = still(bullets, 0, 0);
  targets.add(shared);  // in both groups: never paired with itself
  GxObject* bullet = still(bullets, 100, 100);
  GxObject* target = still(targets, 104, 96);
  GxObject* lone = still(targets, -200, -200);
  still(targets, 300, 400)->set_allowCollisions(0);
  EXPECT_EQ(pairs(&bullets, &targets), (std::vector<Pair>{{bullet, target}}));
  EXPECT_EQ(pairs(&targets, &bullets), (std::vector<Pair>{{target, bullet}}));
  (void)lone;
}

TEST_F(CoreQuadTree, ExistenceAndCollisionFlags) {
  GxTypedGroup<GxObject> group;
  GxObject* a = still(group, 0, 0);
  GxObject* b = still(group, 2, 2);
  GxObject* c = still(group, 4, 4);
  b->kill();
  EXPECT_EQ(pairs(&group), (std::vector<Pair>{{a, c}}));
  b->revive();
  b->set_allowCollisions(GxObject::NONE);
  EXPECT_EQ(pairs(&group), (std::vector<Pair>{{a, c}}));
  b->set_allowCollisions(GxObject::ANY);

  // A partner killed by the notify callback is skipped for the rest of the test.
  std::vector<Pair> found;
  GxG::overlap(&group, nullptr, [&](GxObject* p, GxObject* q) {
    found.emplace_back(p, q);
    q->kill();
  });
  EXPECT_EQ(found, (std::vector<Pair>{{a, b}, {a, c}}));

  // Nested groups are walked; a non-existing inner group is skipped.
  gx::group::GxGroup outer;
  GxTypedGroup<GxObject> inner;
  GxTypedGroup<GxObject> hidden;
  GxObject* d = still(inner, 50, 50);
  GxObject* e = still(inner, 55, 55);
  still(hidden, 52, 52);
  outer.add(&inner);
  outer.add(&hidden);
  hidden.kill();
  EXPECT_EQ(pairs(&outer), (std::vector<Pair>{{d, e}}));
}

// Random moving boxes against a brute-force test of every pair: each pair whose
// swept hulls overlap is reported exactly once, and no other.
TEST_F(CoreQuadTree, MatchesBruteForceOnRandomMovingBoxes) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 30; ++round) {
    int divisions = 1 + round % 6;
    setWorld(-320, -465, 640, 930, divisions);
    std::uniform_real_distribution<double> px(-300, 290), py(-445, 435), size(1, 40), move(-15, 15);
    GxTypedGroup<GxObject> a;
    GxTypedGroup<GxObject> b;
    int countA = 60 + round * 5, countB = round % 3 == 0 ? 0 : 10 + round;
    for (int i = 0; i < countA + countB; ++i) {
      double x = px(rng), y = py(rng);
      object(i < countA ? a : b, x, y, x + move(rng), y + move(rng), size(rng), size(rng));
    }
    std::vector<Pair> expected;
    if (countB == 0) {
      for (int i = 0; i < countA; ++i)
        for (int j = i + 1; j < countA; ++j)
          if (hullsOverlap(a.members[i], a.members[j])) expected.emplace_back(a.members[i], a.members[j]);
    } else {
      for (GxObject* p : a.members)
        for (GxObject* q : b.members)
          if (hullsOverlap(p, q)) expected.emplace_back(p, q);
    }
    std::vector<Pair> found = countB == 0 ? pairs(&a) : pairs(&a, &b);
    std::sort(expected.begin(), expected.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected) << "round " << round;
    EXPECT_FALSE(expected.empty());
  }
}

TEST_F(CoreQuadTree, NoTestInsideACallbackAndCleanUpAfterErrors) {
  GxTypedGroup<GxObject> group;
  GxObject* a = still(group, 0, 0);
  GxObject* b = still(group, 5, 5);
  int freeNodes = GxQuadTree::cachedNodeCount;
  bool nestedRefused = false;
  GxG::overlap(&group, nullptr, [&](GxObject*, GxObject*) {
    try {
      GxG::overlap(&group);
    } catch (const std::logic_error&) {
      nestedRefused = true;
    }
  });
  EXPECT_TRUE(nestedRefused);
  EXPECT_THROW(GxG::overlap(&group, nullptr, [](GxObject*, GxObject*) { throw std::runtime_error("boom"); }),
               std::runtime_error);
  EXPECT_GE(GxQuadTree::cachedNodeCount, freeNodes);      // the tree went back
  EXPECT_EQ(pairs(&group), (std::vector<Pair>{{a, b}}));  // and the next test runs normally
}

// The overlap test hands over the same pairs in the same order as building,
// executing and destroying a tree by hand, also when callbacks reject pairs and
// kill objects on the way (which changes what later pairs may report).
TEST_F(CoreQuadTree, SameCallsInTheSameOrderAsTheTree) {
  std::mt19937 rng(99);
  int roundsWithPairs = 0;
  for (int round = 0; round < 48; ++round) {
    int divisions = 1 + round % 7;
    setWorld(-320, -465, 640, 930, divisions);
    std::uniform_real_distribution<double> px(-360, 330), py(-500, 480), size(1, 60), move(-20, 20);
    GxTypedGroup<GxObject> a;
    GxTypedGroup<GxObject> b;
    const int sizes[] = {0, 3, 12, 40, 150};
    int countA = sizes[1 + round % 4] + 10 + round, countB = sizes[round % 5];
    if (round % 6 == 5) std::swap(countA, countB);
    if (countA == 0) countA = 12;
    for (int i = 0; i < countA + countB; ++i) {
      double x = px(rng), y = py(rng);
      GxObject* o = object(i < countA ? a : b, x, y, x + move(rng), y + move(rng), size(rng), size(rng));
      if (i % 17 == 3) o->set_width(300);  // wide enough to cover nodes
    }
    const bool bothLists = countB > 0;
    const int mode = round % 3;  // 0: plain, 1: rejecting, 2: killing
    std::vector<Pair> calls;
    int counter = 0;
    GxG::NotifyCallback notify = [&](GxObject* p, GxObject* q) {
      calls.emplace_back(p, q);
      if (mode == 2 && ++counter % 3 == 0) (counter % 2 ? p : q)->kill();
    };
    GxG::ProcessCallback process = [&](GxObject* p, GxObject* q) {
      calls.emplace_back(q, p);  // recorded swapped to tell the two callbacks apart
      return mode != 1 || (reinterpret_cast<std::uintptr_t>(p) ^ reinterpret_cast<std::uintptr_t>(q)) % 3 != 0;
    };
    auto reviveAll = [&] {
      for (auto* g : {&a, &b})
        for (GxObject* o : g->members) o->revive();
      counter = 0;
    };

    GxQuadTree::divisions = divisions;
    GxQuadTree* root = GxQuadTree::recycle(-320, -465, 640, 930);
    root->load(&a, bothLists ? &b : nullptr, &notify, &process);
    bool expectedResult = root->execute();
    root->destroy();
    std::vector<Pair> expected = calls;

    reviveAll();
    calls.clear();
    bool result = GxG::overlap(&a, bothLists ? &b : nullptr, notify, process);
    EXPECT_EQ(result, expectedResult) << "round " << round;
    EXPECT_EQ(calls, expected) << "round " << round;
    roundsWithPairs += expected.empty() ? 0 : 1;
    reviveAll();
  }
  EXPECT_GE(roundsWithPairs, 44);
}

// Crowds the size of a busy stage (many bullets against few ships, or the
// reverse, or one group against itself) give the tree's pairs in its order;
// also in a tree divided finely enough to be nine levels deep.
TEST_F(CoreQuadTree, CrowdsGiveTheTreesPairsInItsOrder) {
  struct Case {
    int countA, countB, divisions;
    double sizeA, sizeB;
  };
  const Case cases[] = {
      {2048, 128, 4, 8, 32}, {256, 129, 4, 8, 32}, {96, 1500, 6, 40, 6}, {900, 0, 5, 12, 0}, {600, 60, 200, 12, 40}};
  std::mt19937 rng(7);
  for (const Case& c : cases) {
    setWorld(-320, -465, 640, 930, c.divisions);
    std::uniform_real_distribution<double> px(-330, 320), py(-475, 465), move(-6, 6);
    GxTypedGroup<GxObject> a;
    GxTypedGroup<GxObject> b;
    for (int i = 0; i < c.countA + c.countB; ++i) {
      const bool inA = i < c.countA;
      double x = px(rng), y = py(rng), size = inA ? c.sizeA : c.sizeB;
      object(inA ? a : b, x, y, x + move(rng), y + move(rng), size, size);
    }
    GxTypedGroup<GxObject>* other = c.countB > 0 ? &b : nullptr;
    std::vector<Pair> expected;
    GxG::NotifyCallback record = [&](GxObject* p, GxObject* q) { expected.emplace_back(p, q); };
    GxQuadTree::divisions = c.divisions;
    GxQuadTree* root = GxQuadTree::recycle(-320, -465, 640, 930);
    root->load(&a, other, &record);
    root->execute();
    root->destroy();
    EXPECT_GT(expected.size(), 100u) << c.countA << " x " << c.countB;
    EXPECT_EQ(pairs(&a, other), expected) << c.countA << " x " << c.countB;
  }
}

// Hulls whose edges lie on the nodes' edges (a world of 640 x 640, a lattice of
// 20): a hull that only touches a node is not placed in it, so the pairs come
// in the tree's order, whether the objects lie still or moved a step.
TEST_F(CoreQuadTree, HullsOnNodeEdgesGiveTheTreesPairsInItsOrder) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> cell(-1, 32), size(1, 3), step(-1, 1);
  for (int divisions : {2, 4, 8}) {
    setWorld(0, 0, 640, 640, divisions);
    GxTypedGroup<GxObject> a;
    GxTypedGroup<GxObject> b;
    for (int i = 0; i < 400 + 40; ++i) {
      const double x = 20.0 * cell(rng), y = 20.0 * cell(rng), w = 20.0 * size(rng), h = 20.0 * size(rng);
      const bool moved = i % 3 == 0;
      object(i < 400 ? a : b, x, y, x + (moved ? 20.0 * step(rng) : 0), y + (moved ? 20.0 * step(rng) : 0), w, h);
    }
    for (GxTypedGroup<GxObject>* other : {&b, static_cast<GxTypedGroup<GxObject>*>(nullptr)}) {
      std::vector<Pair> expected;
      GxG::NotifyCallback record = [&](GxObject* p, GxObject* q) { expected.emplace_back(p, q); };
      GxQuadTree::divisions = divisions;
      GxQuadTree* root = GxQuadTree::recycle(0, 0, 640, 640);
      root->load(&a, other, &record);
      root->execute();
      root->destroy();
      EXPECT_GT(expected.size(), 100u) << divisions;
      EXPECT_EQ(pairs(&a, other), expected) << divisions << (other ? " two groups" : " one group");
    }
  }
}

// Overlap tests of the same groups allocate nothing after the first, also when later tests hold
// more pairs than the first and their hulls cover more of the grid's cells: more objects piled
// onto others, longer sweeps, and groups whose first test had few members alive. Each case runs
// in a process of its own under ctest, so that its first test starts from nothing.
namespace {

struct RoomCase {
  const char* name;
  int countA;
  double sizeA;
  int countB;  // 0: group A against itself
  double sizeB;
  int firstLiveB;  // members of group B alive in the first test; 0: all
};

void PrintTo(const RoomCase& c, std::ostream* out) { *out << c.name; }

class OverlapRoom : public CoreQuadTree, public ::testing::WithParamInterface<RoomCase> {
 protected:
  // Places each object at random in the world, or, with the chance pile, on one of onto, having
  // moved from up to sweep away on each axis.
  static void arrange(const std::vector<GxObject*>& objects, const std::vector<GxObject*>& onto, double pile,
                      double sweep, std::mt19937& rng) {
    std::uniform_real_distribution<double> px(-320, 300), py(-465, 445), chance(0, 1), offset(-1, 1);
    std::uniform_int_distribution<std::size_t> pick(0, onto.empty() ? 0 : onto.size() - 1);
    for (GxObject* o : objects) {
      double x = px(rng), y = py(rng);
      if (!onto.empty() && chance(rng) < pile) {
        const GxObject* under = onto[pick(rng)];
        x = under->get_x() + offset(rng) * under->get_width() * 0.5;
        y = under->get_y() + offset(rng) * under->get_height() * 0.5;
      }
      o->last->set(x + offset(rng) * sweep, y + offset(rng) * sweep);
      o->set_x(x);
      o->set_y(y);
    }
  }
};

}  // namespace

TEST_P(OverlapRoom, LaterTestsOfTheSameGroupsAllocateNothing) {
  const RoomCase& c = GetParam();
  std::mt19937 rng(5);
  GxTypedGroup<GxObject> a;
  GxTypedGroup<GxObject> b;
  for (int i = 0; i < c.countA; ++i) still(a, 0, 0, c.sizeA, c.sizeA);
  for (int i = 0; i < c.countB; ++i) still(b, 0, 0, c.sizeB, c.sizeB);
  GxTypedGroup<GxObject>* other = c.countB > 0 ? &b : nullptr;
  long found = 0;
  const GxG::NotifyCallback count = [&found](GxObject*, GxObject*) { ++found; };
  struct Step {
    double pile, sweep;
  };
  const Step steps[] = {{0, 0}, {0.1, 4}, {0.2, 10}, {0.3, 18}, {0.4, 28}};
  long firstPairs = 0, mostPairs = 0;
  for (std::size_t k = 0; k < std::size(steps); ++k) {
    for (int i = 0; i < c.countB; ++i)
      b.members[std::size_t(i)]->set_exists(k > 0 || c.firstLiveB == 0 || i < c.firstLiveB);
    arrange(b.members, {}, 0, steps[k].sweep, rng);
    arrange(a.members, other != nullptr ? b.members : a.members, steps[k].pile, steps[k].sweep, rng);
    found = 0;
    const long made = allocationsDuring([&] { GxG::overlap(&a, other, count); });
    if (k == 0) {
      firstPairs = found;
      continue;
    }
    mostPairs = std::max(mostPairs, found);
    EXPECT_EQ(made, 0) << c.name << ", test " << k + 1 << ": " << found << " pairs, the first " << firstPairs;
  }
  EXPECT_GT(mostPairs, 2 * firstPairs) << c.name;
}

// Player's shots against enemies (the grid over the enemies), enemy bullets against a few ships
// (no grid), one crowd against itself, few targets against many bullets (the grid over the
// targets), and enemies that come in after the first test.
INSTANTIATE_TEST_SUITE_P(Groups, OverlapRoom,
                         ::testing::Values(RoomCase{"shots against enemies", 256, 8, 128, 32, 0},
                                           RoomCase{"bullets against ships", 512, 8, 3, 24, 0},
                                           RoomCase{"one crowd", 300, 12, 0, 0, 0},
                                           RoomCase{"few against many", 40, 32, 300, 8, 0},
                                           RoomCase{"enemies coming in", 256, 8, 128, 32, 4}),
                         [](const ::testing::TestParamInfo<RoomCase>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });
