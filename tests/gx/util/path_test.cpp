/*
 * Tests a path that steers an object from node to node by writing its velocity. Some tests let the
 * object's own update drive the path and so include the movement, others call the path directly to
 * look at one decision. Nodes come from the point pool and go back to it when the path is
 * destroyed, so the tests do not release them. The distance covered in one step, speed times
 * elapsed time, decides whether a node counts as reached, and the speeds and step lengths are
 * chosen around that.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gx/GxObject.h"
#include "gx/math/GxPoint.h"
#include "gx/util/GxPath.h"

using gx::GxObject;
using gx::math::GxPoint;
using gx::util::GxPath;

namespace {

// Records every write to the immovable flag before passing it on, so a test can check how often
// the path saves and restores it and not just the final value.
struct CountingObject : GxObject {
  using GxObject::GxObject;
  std::vector<bool> immovableWrites;
  bool set_immovable(bool value) override {
    immovableWrites.push_back(value);
    return GxObject::set_immovable(value);
  }
};

// The points are taken from the pool and not freed here; the path built from them gives them back
// in destroy().
std::vector<GxPoint*> points(std::initializer_list<std::pair<double, double>> xy) {
  std::vector<GxPoint*> out;
  for (auto [x, y] : xy) out.push_back(GxPoint::get(x, y));
  return out;
}

TEST(UtilPath, RunForwardSteersNodeByNodeAndStopsOnTheLast) {
  CountingObject obj(0, 0, 10, 10);  // centre (5, 5) on the first node
  GxPath path(points({{5, 5}, {105, 5}, {105, 105}}));
  int completes = 0;
  path.onComplete = [&](GxPath*) { ++completes; };
  path.start(&obj, 100);
  EXPECT_EQ(obj.path, &path);

  obj.update(0.25);  // reaches node 0 at once: heads right
  EXPECT_EQ(path.nodeIndex, 1);
  EXPECT_EQ(path.angle, 90);
  EXPECT_EQ(obj.velocity->get_x(), 100);
  EXPECT_EQ(obj.velocity->get_y(), 0);
  EXPECT_TRUE(obj.get_immovable());

  // A leg of 100 at speed 100 takes one second, hence four steps of 0.25.
  for (int i = 0; i < 4; ++i) obj.update(0.25);  // snaps onto node 1, heads down
  EXPECT_EQ(path.nodeIndex, 2);
  EXPECT_EQ(path.angle, 180);
  EXPECT_EQ(obj.velocity->get_x(), 0);
  EXPECT_EQ(obj.velocity->get_y(), 100);

  for (int i = 0; i < 4; ++i) obj.update(0.25);  // snaps onto the last node and ends
  EXPECT_EQ(path.nodeIndex, 2);
  EXPECT_TRUE(path.finished);
  EXPECT_FALSE(path.active);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(obj.velocity->get_x(), 0);
  EXPECT_EQ(obj.velocity->get_y(), 0);
  // The path places the object's centre on the node, so its corner ends half its size short: 105 -
  // 5 = 100.
  EXPECT_EQ(obj.get_x(), 100);
  EXPECT_EQ(obj.get_y(), 100);
  // Saved on the first update, restored once although both onEnd and cancel ran.
  EXPECT_EQ(obj.immovableWrites, (std::vector<bool>{true, false}));
  path.destroy();
  obj.destroy();
}

// onComplete counts when the index tries to go past an end, not when it lands there. Back and
// forth over three nodes therefore reports twice in 1, 2, 1, 0, 1, 2: on leaving 2 and on leaving
// 0, while the final arrival at 2 is not counted yet. With a single node every advance is such an
// end.
TEST(UtilPath, ModesRunTheIndexAndCallBackAtEveryEnd) {
  struct Case {
    const char* name;
    int mode;
    int nodes;
    int startIndex;
    int inc;
    std::vector<int> indices;  // after each advance
    int completes;
    bool finished;
  };
  const std::vector<Case> cases = {
      {"cycle forward", GxPath::CYCLE_FORWARD, 3, 0, 1, {1, 2, 0, 1, 2, 0}, 2, false},
      {"back and forth", GxPath::BACK_AND_FORTH, 3, 0, 1, {1, 2, 1, 0, 1, 2}, 2, false},
      {"back and forth, one node", GxPath::BACK_AND_FORTH, 1, 0, 1, {0, 0, 0}, 3, false},
      {"cycle backward", GxPath::CYCLE_BACKWARD, 3, 2, -1, {1, 0, 2, 1}, 1, false},
      {"run backward", GxPath::RUN_BACKWARD, 3, 2, -1, {1, 0, 0}, 1, true},
      {"run forward", GxPath::RUN_FORWARD, 3, 0, 1, {1, 2, 2}, 1, true},
  };
  for (const Case& c : cases) {
    std::vector<GxPoint*> nodes;
    for (int i = 0; i < c.nodes; ++i) nodes.push_back(GxPoint::get(i, 0));
    GxPath path(nodes);
    // Mode, index and direction are set by hand and no object is attached, so the index logic is
    // tested without any movement.
    path._mode = c.mode;
    path.nodeIndex = c.startIndex;
    path._inc = c.inc;
    int completes = 0;
    path.onComplete = [&](GxPath*) { ++completes; };
    std::vector<int> seen;
    for (size_t i = 0; i < c.indices.size(); ++i) {
      GxPoint* node = path.advancePath(false);
      seen.push_back(path.nodeIndex);
      EXPECT_EQ(node, nodes[static_cast<size_t>(path.nodeIndex)]) << c.name;
    }
    EXPECT_EQ(seen, c.indices) << c.name;
    EXPECT_EQ(completes, c.completes) << c.name;
    EXPECT_EQ(path.finished, c.finished) << c.name;
    path.destroy();
  }
}

TEST(UtilPath, DirectionsOfApproach) {
  struct Case {
    double nodeX, nodeY;
    double angle, vx, vy;
  };
  // Angles are measured from straight up and grow clockwise, with y pointing down: 0 is up, 90
  // right, 180 down and -90 left. One step covers 40 * 0.1 = 4, far less than the distance of 50,
  // so the node is not reached and the velocity aims at it.
  for (Case c : {Case{-50, 0, -90, -40, 0}, Case{50, 0, 90, 40, 0}, Case{0, -50, 0, 0, -40}, Case{0, 50, 180, 0, 40}}) {
    GxObject obj(0, 0, 0, 0);
    GxPath path(points({{c.nodeX, c.nodeY}}));
    path.start(&obj, 40);
    path.update(0.1);
    EXPECT_EQ(path.angle, c.angle) << c.nodeX << "," << c.nodeY;
    EXPECT_EQ(obj.velocity->get_x(), c.vx) << c.nodeX << "," << c.nodeY;
    EXPECT_EQ(obj.velocity->get_y(), c.vy) << c.nodeX << "," << c.nodeY;
    path.destroy();
    obj.destroy();
  }
  // A diagonal approach heads straight at the node at about the path's speed.
  GxObject obj(0, 0, 0, 0);
  GxPath path(points({{30, -30}}));
  path.start(&obj, 40);
  path.update(0.1);
  // Angle and speed are only checked to within half a unit, since the diagonal result is
  // approximate.
  EXPECT_NEAR(path.angle, 45, 0.5);
  EXPECT_NEAR(std::hypot(obj.velocity->get_x(), obj.velocity->get_y()), 40, 0.5);
  EXPECT_GT(obj.velocity->get_x(), 0);
  EXPECT_LT(obj.velocity->get_y(), 0);
  path.destroy();
  obj.destroy();
}

TEST(UtilPath, XOnlyMeasuresAndSteersHorizontally) {
  GxObject obj(0, 0, 0, 0);
  GxPath path(points({{3, 500}, {100, 900}}));
  path.start(&obj, 40, GxPath::X_ONLY);
  // An arbitrary vertical speed that must survive the update, to show that the path leaves this
  // axis to others.
  obj.velocity->set_y(7);
  path.update(0.1);  // |dx| 3 < 4: reached whatever dy is
  EXPECT_EQ(path.nodeIndex, 1);
  EXPECT_EQ(obj.get_x(), 3);
  EXPECT_EQ(obj.get_y(), 0);  // never snapped in y
  EXPECT_EQ(obj.velocity->get_x(), 40);
  EXPECT_EQ(obj.velocity->get_y(), 7);  // only the horizontal velocity is written
  path.destroy();
  obj.destroy();
}

TEST(UtilPath, NothingHappensWithoutObjectSpeedOrNodes) {
  GxPath noObject(points({{10, 10}}));
  noObject.active = true;
  noObject.update(1);
  EXPECT_EQ(noObject.nodeIndex, 0);

  GxObject obj(0, 0, 0, 0);
  // A recognisable velocity, so that any write by a path that should do nothing is noticed.
  obj.velocity->set(3, 4);
  GxPath still(points({{0.5, 0}}));
  still.start(&obj, 0);
  still.update(1);  // 0 is not greater than any distance
  EXPECT_EQ(still.nodeIndex, 0);
  EXPECT_EQ(obj.velocity->get_x(), 3);
  EXPECT_EQ(obj.velocity->get_y(), 4);

  GxPath empty;
  empty.start(&obj, 50);
  empty.update(1);  // no node: nothing to steer towards, nothing fails
  EXPECT_EQ(obj.velocity->get_x(), 3);

  noObject.destroy();
  still.destroy();
  obj.destroy();
}

TEST(UtilPath, DestroyGivesTheNodesBackAndDropsReferences) {
  GxObject obj(0, 0, 0, 0);
  std::vector<GxPoint*> nodes = points({{1, 1}, {2, 2}});
  GxPath path(nodes);
  path.onComplete = [](GxPath*) {};
  path.start(&obj, 10);
  path.destroy();
  EXPECT_TRUE(path.nodes().empty());
  EXPECT_EQ(path.object, nullptr);
  EXPECT_FALSE(path.onComplete);
  // The pool keeps the points allocated, so the old pointers can still be read to see that each
  // one was handed back.
  for (GxPoint* p : nodes) EXPECT_TRUE(p->_inPool);
  EXPECT_EQ(obj.path, &path);  // the object's own field is not touched
  obj.path = nullptr;
  obj.destroy();
}

// The path is destroyed from within its own update, in a mode that would otherwise go round again.
// Each step covers 10, so the first reaches node 0 and the second reaches node 1 and wraps, which
// calls onComplete. The remaining updates still go through obj.path and must cope with a path that
// has no nodes or object left.
TEST(UtilPath, OnCompleteMayDestroyThePath) {
  GxObject obj(0, 0, 0, 0);
  GxPath path(points({{0, 0}, {1, 0}}));
  path.onComplete = [](GxPath* p) { p->destroy(); };
  path.start(&obj, 100, GxPath::CYCLE_FORWARD);
  for (int i = 0; i < 4; ++i) obj.update(0.1);
  EXPECT_TRUE(path.nodes().empty());
  EXPECT_EQ(path.object, nullptr);
  obj.path = nullptr;
  obj.destroy();
}

}  // namespace
