/*
 * Checks the pooled points and rectangles: how they leave and re-enter their pools, and what their
 * geometry returns. Objects come out through get or weak and go back through put; an operation
 * itself puts back a weak argument, while a plain one stays with the caller. Each pool is static
 * and shared by the tests here, so they compare its free count with one taken just before and
 * return what they took. The angle and rotation tests pin approximate results, which exact
 * trigonometry would not match.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gx/math/GxPoint.h"
#include "gx/math/GxRect.h"

using gx::math::GxPoint;
using gx::math::GxRect;

namespace {

int freePoints() { return GxPoint::get_pool().length(); }
int freeRects() { return GxRect::get_pool().length(); }

}  // namespace

// The pool hands out the last object put back, so the same pointer returns, with its coordinates
// reset from 3, 4 to 0, 0.
TEST(CorePoint, PutIsIdempotentAndGetReusesTheLastPut) {
  GxPoint* p = GxPoint::get(3, 4);
  int before = freePoints();
  p->put();
  // The _inPool flag makes a second put do nothing. Listed twice, the point would later be handed
  // to two users at once.
  p->put();
  EXPECT_EQ(freePoints(), before + 1);
  EXPECT_TRUE(p->_inPool);
  GxPoint* again = GxPoint::get();
  EXPECT_EQ(again, p);
  EXPECT_EQ(again->get_x(), 0);
  EXPECT_EQ(again->get_y(), 0);
  EXPECT_FALSE(again->_inPool);
  EXPECT_FALSE(again->_weak);
  again->put();
}

// Every operation that takes a point gives a weak argument back after reading
// it, and leaves a plain argument in use.
TEST(CorePoint, WeakArgumentsGoBackAfterTheFirstOperation) {
  struct Case {
    std::string name;
    std::function<double(GxPoint& self, GxPoint* arg)> run;
    double expected;
  };
  // Self is 10, 2 and the argument 1, 2, so the distance is 9. The argument lies straight to the
  // left, which is -90 because 0 points up.
  std::vector<Case> cases = {
      {"copyFrom", [](GxPoint& s, GxPoint* a) { return s.copyFrom(a)->get_x(); }, 1},
      {"addPoint", [](GxPoint& s, GxPoint* a) { return s.addPoint(a)->get_x(); }, 11},
      {"subtractPoint", [](GxPoint& s, GxPoint* a) { return s.subtractPoint(a)->get_x(); }, 9},
      {"distanceTo", [](GxPoint& s, GxPoint* a) { return s.distanceTo(a); }, 9},
      {"angleBetween", [](GxPoint& s, GxPoint* a) { return s.angleBetween(a); }, -90},
      {"rotate", [](GxPoint& s, GxPoint* a) { return s.rotate(a, 0)->get_x(); }, 10},
  };
  for (const Case& c : cases) {
    for (bool weak : {true, false}) {
      GxPoint self(10, 2);
      GxPoint* arg = weak ? GxPoint::weak(1, 2) : GxPoint::get(1, 2);
      // Counted after the argument has left the pool, so giving back a weak one shows as exactly
      // one more.
      int before = freePoints();
      double value = c.run(self, arg);
      EXPECT_NEAR(value, c.expected, 1e-12) << c.name;
      // The pool keeps the object alive, so its flags can still be read after it was given back.
      EXPECT_EQ(arg->_inPool, weak) << c.name;
      EXPECT_EQ(freePoints(), before + (weak ? 1 : 0)) << c.name;
      EXPECT_FALSE(arg->_weak) << c.name;
      if (!weak) arg->put();
    }
  }
}

// Degrees run clockwise from up, with y pointing down, and two equal points give 0. Multiples of
// 45 come out exact, the rest do not: 3, -4 gives 38.571 where the true angle is about 36.87, and
// 10, -5 gives 60 instead of about 63.43. The tight tolerance holds the code to the approximation.
TEST(CorePoint, AngleBetweenUsesTheFastApproximation) {
  struct Case {
    double x, y, expected;
  };
  for (Case c : {Case{0, 0, 0}, Case{3, -4, 38.571428571428571}, Case{10, -5, 60}, Case{0, -7, 0}, Case{7, 0, 90},
                 Case{0, 7, 180}, Case{-7, 0, -90}, Case{-5, -5, -45}, Case{5, 5, 135}}) {
    GxPoint origin(0, 0);
    GxPoint target(c.x, c.y);
    EXPECT_NEAR(origin.angleBetween(&target), c.expected, 1e-9) << c.x << "," << c.y;
  }
}

// The approximate sine of 45 degrees is 0.7078125, not 0.70711. Angles beyond a full turn wrap, so
// 450 acts as 90.
TEST(CorePoint, RotateUsesTheFastSineAndCosine) {
  struct Case {
    double px, py, angle, x, y;
  };
  for (Case c : {Case{1, 0, 90, 0, 1}, Case{1, 0, 45, 0.7078125, 0.7078125}, Case{1, 0, 0, 1, 0},
                 Case{1, 0, 180, -1, 0}, Case{1, 0, -90, 0, -1}, Case{1, 0, 450, 0, 1}}) {
    GxPoint p(c.px, c.py);
    GxPoint pivot(0, 0);
    p.rotate(&pivot, c.angle);
    EXPECT_NEAR(p.get_x(), c.x, 1e-9) << c.angle;
    EXPECT_NEAR(p.get_y(), c.y, 1e-9) << c.angle;
  }
  GxPoint p(3, 1);
  GxPoint pivot(2, 1);
  // The offset from the pivot is 1, 0; a quarter turn makes it 0, 1, and adding the pivot back
  // gives 2, 2.
  p.rotate(&pivot, 90);
  EXPECT_NEAR(p.get_x(), 2, 1e-9);
  EXPECT_NEAR(p.get_y(), 2, 1e-9);
}

// A subclass that watches its coordinates relies on the setters being used. set, addPoint and
// rotate each write x and y once, which makes 3 * 2 = 6 writes.
TEST(CorePoint, SetGoesThroughOverriddenSetters) {
  struct Counting : GxPoint {
    int writes = 0;
    double set_x(double v) override {
      ++writes;
      return GxPoint::set_x(v);
    }
    double set_y(double v) override {
      ++writes;
      return GxPoint::set_y(v);
    }
  } p;
  p.set(1, 2);
  GxPoint other(1, 1);
  p.addPoint(&other);
  p.rotate(&other, 30);
  EXPECT_EQ(p.writes, 6);
}

// Rectangles that only share an edge do not intersect: one starting at x 10 gives an empty result,
// as the base ends there.
TEST(CoreRect, IntersectionAndTheWeakRule) {
  struct Case {
    double x, y, w, h;
    bool hit;
    double rx, ry, rw, rh;
  };
  for (Case c : {Case{5, 5, 10, 10, true, 5, 5, 5, 5}, Case{10, 0, 5, 5, false, 0, 0, 0, 0},
                 Case{0, 10, 5, 5, false, 0, 0, 0, 0}, Case{-5, -5, 30, 30, true, 0, 0, 10, 10},
                 Case{2, 3, 1, 1, true, 2, 3, 1, 1}}) {
    for (bool weak : {true, false}) {
      GxRect base(0, 0, 10, 10);
      GxRect* arg = weak ? GxRect::weak(c.x, c.y, c.w, c.h) : GxRect::get(c.x, c.y, c.w, c.h);
      GxRect* result = base.intersection(arg);
      EXPECT_EQ(arg->_inPool, weak);
      EXPECT_EQ(result->x, c.rx);
      EXPECT_EQ(result->y, c.ry);
      EXPECT_EQ(result->width, c.rw);
      EXPECT_EQ(result->height, c.rh);
      if (!weak) arg->put();
      // With no target passed in, the result comes from the pool and is the caller's to give back.
      result->put();
    }
  }
  GxRect base(0, 0, 10, 10);
  GxRect given(1, 2, 3, 4);
  GxRect touching(10, 0, 5, 5);
  // Without an overlap a rectangle passed in for the result is returned untouched, not zeroed.
  EXPECT_EQ(base.intersection(&touching, &given), &given);
  EXPECT_EQ(given.x, 1);
  EXPECT_EQ(given.height, 4);
}

TEST(CoreRect, PoolFlags) {
  GxRect* r = GxRect::get(1, 2, 3, 4);
  int before = freeRects();
  r->put();
  r->put();
  EXPECT_EQ(freeRects(), before + 1);
  r->_weak = true;  // whatever flags it had while free
  GxRect* w = GxRect::weak(5, 6, 7, 8);
  EXPECT_EQ(w, r);
  EXPECT_TRUE(w->_weak);
  EXPECT_FALSE(w->_inPool);
  EXPECT_EQ(w->get_right(), 12);
  EXPECT_EQ(w->get_bottom(), 14);
  w->put();
  // put clears the weak mark as the rectangle goes back.
  EXPECT_FALSE(w->_weak);
}
