/*
 * Exercises pooled vectors, points that report their changes, a matrix transform and the
 * four-point range bounds. The pool checks compare lengths before and after a put, so they depend
 * on what was checked out when the length was read. The bounds are tried twice, through the
 * constructor and through set, against one table of defaults. Their destroy hands the points back
 * to the pool.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gx/math/GxCallbackPoint.h"
#include "gx/math/GxMatrix.h"
#include "gx/math/GxPoint.h"
#include "gx/math/GxVector.h"
#include "gx/util/helpers/GxPointRangeBounds.h"

using gx::math::GxCallbackPoint;
using gx::math::GxPoint;
using gx::math::GxVector;
using gx::util::helpers::GxPointRangeBounds;

namespace {

TEST(UtilVector, PooledVectorsComeBackOnceAndAreReused) {
  GxVector* v = GxVector::get(3, 4);
  EXPECT_EQ(v->get_length(), 5);
  EXPECT_FALSE(v->_inPool);
  // Read while v is checked out, so its return must show as exactly one more and its reuse must
  // bring the length back to this number.
  const int before = GxVector::get_pool().length();
  v->put();
  v->put();  // a second put stores nothing
  EXPECT_EQ(GxVector::get_pool().length(), before + 1);
  EXPECT_TRUE(v->_inPool);

  GxVector* again = GxVector::get();
  EXPECT_EQ(again, v);
  EXPECT_EQ(again->get_x(), 0);
  EXPECT_EQ(again->get_y(), 0);
  EXPECT_FALSE(again->_inPool);
  EXPECT_EQ(GxVector::get_pool().length(), before);

  GxVector* fresh = GxVector::get(1, 2);  // the pool is empty again: a new vector
  EXPECT_NE(fresh, again);
  fresh->put();
  again->put();
}

TEST(UtilVector, CallbackPointReportsEveryChange) {
  struct Case {
    const char* name;
    bool x, y, xy;
    std::vector<std::string> expected;  // for set(1, 2)
  };
  // A missing Y reports nothing, but a missing XY falls back to the X callback. "X only" also uses
  // X for Y, hence three X entries. The first entry reads (1,0) because x is reported before y is
  // written.
  const std::vector<Case> cases = {
      {"X only", true, false, false, {"X(1,0)", "X(1,2)", "X(1,2)"}},
      {"X and Y", true, true, false, {"X(1,0)", "Y(1,2)", "X(1,2)"}},
      {"Y only", false, true, false, {"Y(1,2)"}},
      {"all three", true, true, true, {"X(1,0)", "Y(1,2)", "XY(1,2)"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    auto cb = [&log](const char* tag) {
      return [&log, tag](GxPoint* p) {
        log.push_back(std::string(tag) + "(" + std::to_string(static_cast<int>(p->get_x())) + "," +
                      std::to_string(static_cast<int>(p->get_y())) + ")");
      };
    };
    GxCallbackPoint point(c.x ? GxCallbackPoint::Callback(cb("X")) : nullptr,
                          c.y ? GxCallbackPoint::Callback(cb("Y")) : nullptr,
                          c.xy ? GxCallbackPoint::Callback(cb("XY")) : nullptr);
    EXPECT_TRUE(log.empty()) << c.name;
    point.set(1, 2);
    EXPECT_EQ(log, c.expected) << c.name;

    log.clear();
    point.put();  // never pooled
    EXPECT_FALSE(point._inPool);
    // destroy() drops the callbacks but leaves the point writable: the two writes below are stored
    // and log nothing.
    point.destroy();
    point.set_x(5);
    point.set_y(6);
    EXPECT_TRUE(log.empty()) << c.name;
    EXPECT_EQ(point.get_x(), 5);
    EXPECT_EQ(point.get_y(), 6);
  }
}

TEST(UtilVector, MatrixDefaultsToTheIdentity) {
  gx::math::GxMatrix m;
  EXPECT_TRUE(m.isIdentity());
  gx::math::GxMatrix t(2, 0, 0, 3, 5, 7);
  // x is 2 * 1 + 5 = 7 and y is 3 * 1 + 7 = 10.
  auto p = t.transformPoint({1, 1});
  EXPECT_EQ(p.x, 7);
  EXPECT_EQ(p.y, 10);
}

TEST(UtilRanges, PointRangeBoundsDefaulting) {
  using O = std::optional<double>;
  const O n = std::nullopt;
  struct Case {
    double smx;
    O smy, sMx, sMy, emx, emy, eMx, eMy;
    double expected[8];  // start.min, start.max, end.min, end.max as x, y pairs
  };
  // Each end value falls back by axis. With start (1,2)-(3,4) and only end min x = 5, end max x
  // copies that 5, while end min y takes 2 and end max y takes 4 from the start. A missing start
  // max y copies start min y, not start max x.
  const std::vector<Case> cases = {
      {2, n, n, n, n, n, n, n, {2, 2, 2, 2, 2, 2, 2, 2}}, {1, 2, 3, 4, n, n, n, n, {1, 2, 3, 4, 1, 2, 3, 4}},
      {1, 2, 3, 4, 5, 6, n, n, {1, 2, 3, 4, 5, 6, 5, 6}}, {1, n, 3, n, n, n, n, n, {1, 1, 3, 1, 1, 1, 3, 1}},
      {1, 2, 3, 4, 5, n, n, n, {1, 2, 3, 4, 5, 2, 5, 4}}, {0, 0, 0, 0, 0, 0, 9, 0, {0, 0, 0, 0, 0, 0, 9, 0}},
  };
  for (const Case& c : cases) {
    GxPointRangeBounds viaCtor(c.smx, c.smy, c.sMx, c.sMy, c.emx, c.emy, c.eMx, c.eMy);
    GxPointRangeBounds viaSet(9, 9, 9, 9, 9, 9, 9, 9);
    GxPoint* const keep = viaSet.start.min;
    viaSet.set(c.smx, c.smy, c.sMx, c.sMy, c.emx, c.emy, c.eMx, c.eMy);
    EXPECT_EQ(viaSet.start.min, keep);  // written in place
    for (GxPointRangeBounds* b : {&viaCtor, &viaSet}) {
      const double got[8] = {b->start.min->get_x(), b->start.min->get_y(), b->start.max->get_x(), b->start.max->get_y(),
                             b->end.min->get_x(),   b->end.min->get_y(),   b->end.max->get_x(),   b->end.max->get_y()};
      for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], c.expected[i]) << "start min x " << c.smx << ", value " << i;
    }
    viaCtor.destroy();
    viaSet.destroy();
  }
}

TEST(UtilRanges, PointRangeBoundsGivesItsPointsBack) {
  GxPointRangeBounds b(1);
  // The pointers are saved first because destroy() nulls the members.
  std::vector<GxPoint*> owned = {b.start.min, b.start.max, b.end.min, b.end.max};
  b.destroy();
  for (GxPoint* p : owned) EXPECT_TRUE(p->_inPool);
  EXPECT_EQ(b.start.min, nullptr);
  EXPECT_EQ(b.start.max, nullptr);
  EXPECT_EQ(b.end.min, nullptr);
  EXPECT_EQ(b.end.max, nullptr);
  EXPECT_TRUE(b.active);
}

}  // namespace
