/*
 * Table-driven checks of small value helpers: easing curves, rounding, velocity, enumeration text,
 * colour channels, debug strings, class names and ranges. Each table row holds the inputs and the
 * result worked out by hand, with extra output where a bare failure would not tell which row
 * broke. The debug string cases also follow pooled pairs out of their pool and back, and the range
 * cases compare what a constructor and a later set() make of the same arguments.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gx/math/GxMath.h"
#include "gx/math/GxVelocity.h"
#include "gx/tweens/GxEase.h"
#include "gx/util/GxAxes.h"
#include "gx/util/GxColor.h"
#include "gx/util/GxHorizontalAlign.h"
#include "gx/util/GxSaveStatus.h"
#include "gx/util/GxStringUtil.h"
#include "gx/util/GxVerticalAlign.h"
#include "gx/util/LabelValuePair.h"
#include "gx/util/helpers/GxBounds.h"
#include "gx/util/helpers/GxRange.h"
#include "gx/util/helpers/GxRangeBounds.h"

using gx::math::GxMath;
using gx::math::GxVelocity;
using gx::tweens::GxEase;
using gx::util::GxStringUtil;
using gx::util::LabelValuePair;
using gx::util::helpers::GxBounds;
using gx::util::helpers::GxRange;
using gx::util::helpers::GxRangeBounds;

namespace gx::util::test_names {
// Shares its short name with the real timer class but lives in a deeper namespace, so the full and
// the shortened class name can be told apart. A named namespace is used because an unnamed one
// would add its own marker to the type's name.
struct GxTimer {
  virtual ~GxTimer() = default;
};
}  // namespace gx::util::test_names

namespace {

TEST(UtilEase, ValuesAndEnds) {
  struct Case {
    const char* name;
    double (*f)(double);
    double atHalf;
  };
  // At one half these curves give sums of powers of two, for example 1 - 0.5^4 = 0.9375, so exact
  // comparison is safe.
  for (Case c : {Case{"quadIn", &GxEase::quadIn, 0.25}, Case{"quadOut", &GxEase::quadOut, 0.75},
                 Case{"cubeIn", &GxEase::cubeIn, 0.125}, Case{"cubeOut", &GxEase::cubeOut, 0.875},
                 Case{"quartOut", &GxEase::quartOut, 0.9375}}) {
    EXPECT_EQ(c.f(0), 0) << c.name;
    EXPECT_EQ(c.f(1), 1) << c.name;
    EXPECT_EQ(c.f(0.5), c.atHalf) << c.name;
  }
  // Arguments outside 0..1 are not clamped.
  EXPECT_EQ(GxEase::quadOut(1.5), 0.75);
  // Outside the range the formula simply goes on: 2 cubed is 8.
  EXPECT_EQ(GxEase::cubeIn(2), 8);
}

TEST(UtilMath, RoundDecimal) {
  struct Case {
    double value;
    int precision;
    double expected;
  };
  // Halves go towards positive infinity, not away from zero: 2.5 becomes 3 but -2.5 becomes -2,
  // and -1.25 at one decimal becomes -1.2. A negative precision does not round to tens, so 123.456
  // at -1 gives 123 and not 120.
  for (Case c : {Case{3.14159, 3, 3.142}, Case{123.456, -1, 123}, Case{-0.5, 0, 0}, Case{1.25, 1, 1.3},
                 Case{-1.25, 1, -1.2}, Case{2.5, 0, 3}, Case{-2.5, 0, -2}}) {
    EXPECT_DOUBLE_EQ(GxMath::roundDecimal(c.value, c.precision), c.expected) << c.value << " at " << c.precision;
  }
}

TEST(UtilMath, ComputeVelocity) {
  struct Case {
    double velocity, acceleration, drag, max, elapsed, expected;
  };
  // Drag of 10 on a speed of 5 would overshoot to -5, so the result is held at 0. In the fourth
  // row acceleration gives 100 + 50 = 150, drag is ignored although it is large, and the limit
  // brings it down to 120.
  for (Case c : {
           Case{5, 0, 10, 0, 1, 0},           // drag stops exactly at zero
           Case{-5, 0, 3, 0, 1, -2},          // drag works towards zero from below
           Case{5, 0, 3, 0, 0.5, 3.5},        // drag scales with time
           Case{100, 50, 1000, 120, 1, 120},  // acceleration wins over drag, then the limit
           Case{-300, 0, 0, 200, 1, -200},    // limit below
           Case{-300, 0, 0, 0, 1, -300},      // max 0 = no limit
           Case{0, 0, 10, 5, 1, 0},           // drag on a resting object
           Case{0, -20, 0, 0, 0.5, -10},      // acceleration from rest
       }) {
    EXPECT_DOUBLE_EQ(GxVelocity::computeVelocity(c.velocity, c.acceleration, c.drag, c.max, c.elapsed), c.expected)
        << c.velocity << " " << c.acceleration << " " << c.drag << " " << c.max << " " << c.elapsed;
  }
}

TEST(UtilSmallTypes, EnumerationTextAndColourChannels) {
  EXPECT_EQ(gx::util::toString(gx::util::GxAxes::XY), "GxAxes.XY");
  EXPECT_EQ(static_cast<int>(gx::util::GxAxes::Y), 1);
  EXPECT_EQ(gx::util::toString(gx::util::GxHorizontalAlign::RIGHT), "GxHorizontalAlign.RIGHT");
  EXPECT_EQ(gx::util::toString(gx::util::GxVerticalAlign::TOP), "GxVerticalAlign.TOP");
  EXPECT_EQ(gx::util::toString(gx::util::GxSaveStatus::ERROR), "GxSaveStatus.ERROR");

  EXPECT_EQ(static_cast<uint32_t>(gx::util::GxColor()), 0u);
  // Alpha sits in the highest byte, followed by red, green and blue, so the four pairs of hex
  // digits read off in that order.
  gx::util::GxColor c = 0x80FF4010u;
  EXPECT_EQ(c.alpha(), 0x80);
  EXPECT_EQ(c.red(), 0xFF);
  EXPECT_EQ(c.green(), 0x40);
  EXPECT_EQ(c.blue(), 0x10);
}

TEST(UtilStringUtil, DebugStringFormatsPairsAndReturnsThemToThePool) {
  struct Case {
    std::vector<std::pair<std::string, gx::util::GxDebugValue>> pairs;
    std::string expected;
  };
  // Numbers keep at most three decimals and whole ones lose the point, an empty variant prints as
  // null, and trailing spaces of the finished text of a value are dropped.
  const std::vector<Case> cases = {
      {{{"a", 1.23456}}, "(a: 1.235)"},
      {{{"s", std::string("hi")}, {"n", std::monostate()}}, "(s: hi | n: null)"},
      {{{"x", 0.0}, {"y", 0.0}, {"w", 16.0}, {"h", 16.0}}, "(x: 0 | y: 0 | w: 16 | h: 16)"},
      {{{"b", true}, {"t", std::string("end  ")}}, "(b: true | t: end)"},
      {{}, "()"},
  };
  for (const Case& c : cases) {
    std::vector<LabelValuePair*> pairs;
    for (const auto& [label, value] : c.pairs) pairs.push_back(LabelValuePair::weak(label, value));
    // Measured after the pairs have been taken out, so the growth checked below is exactly the
    // number of pairs given back.
    const int before = LabelValuePair::pool().length();
    EXPECT_EQ(GxStringUtil::getDebugString(pairs), c.expected);
    EXPECT_EQ(LabelValuePair::pool().length(), before + static_cast<int>(pairs.size()));
    // Formatting uses the pairs up. Their memory stays with the pool, so they can still be read
    // here, but label and value have been reset and a caller must not rely on them any more.
    for (LabelValuePair* p : pairs) {
      EXPECT_TRUE(p->label.empty());
      EXPECT_TRUE(std::holds_alternative<std::monostate>(p->value));
    }
  }
}

TEST(UtilStringUtil, ClassNamesUseDotsBetweenPackages) {
  EXPECT_EQ(GxStringUtil::formatPackage("gx::util::GxTimer"), "gx.util.GxTimer");
  EXPECT_EQ(GxStringUtil::formatPackage("gx::util::GxTimer", true), "GxTimer");
  EXPECT_EQ(GxStringUtil::formatPackage("GxTimer", true), "GxTimer");
  gx::util::test_names::GxTimer t;
  const gx::util::test_names::GxTimer* none = nullptr;
  EXPECT_EQ(GxStringUtil::getClassName(t), "gx.util.test_names.GxTimer");
  EXPECT_EQ(GxStringUtil::getClassName(&t, true), "GxTimer");
  EXPECT_EQ(GxStringUtil::getClassName(none), "");
  EXPECT_EQ(GxStringUtil::formatNumber(16.0), "16");
  // In doubles 0.1 + 0.2 is slightly more than 0.3, and formatting must not let the extra digits
  // through.
  EXPECT_EQ(GxStringUtil::formatNumber(0.1 + 0.2), "0.3");
}

TEST(UtilRanges, BoundsAndRangeTakeMinForAnAbsentMax) {
  GxBounds<double> b(7);
  EXPECT_EQ(b.min, 7);
  EXPECT_EQ(b.max, 7);
  EXPECT_TRUE(b.active);
  b.set(1, 0);  // 0 is given
  EXPECT_EQ(b.max, 0);
  // A missing max follows the new min and does not keep the 0 from the call before.
  b.set(4);
  EXPECT_EQ(b.max, 4);

  GxRange<double> r(3);
  EXPECT_EQ(r.end, 3);
  GxRange<double> r2(3, 0);
  EXPECT_EQ(r2.end, 0);

  int p = 0, q = 0;
  GxBounds<int*> pb(&p, nullptr);  // a null point is absent
  EXPECT_EQ(pb.max, &p);
  pb.set(&p, &q);
  EXPECT_EQ(pb.max, &q);
}

// The constructor and set() differ when only the end's max is missing. With start 1 to 2 and an
// end min of 3, set() takes the max from the end's own min and gives 3 to 3, while the constructor
// takes it from the start's max and gives 3 to 2.
TEST(UtilRanges, RangeBoundsDefaulting) {
  using O = std::optional<double>;
  const O none = std::nullopt;
  struct Case {
    // The optional arguments come first in a row and startMin fourth, which is not the order in
    // which the calls below take them.
    O startMax, endMin, endMax;
    double startMin;
    double setStart[2], setEnd[2];    // after set
    double ctorStart[2], ctorEnd[2];  // after the constructor with the same arguments
  };
  const std::vector<Case> cases = {
      {none, none, none, 5, {5, 5}, {5, 5}, {5, 5}, {5, 5}}, {2, none, none, 1, {1, 2}, {1, 2}, {1, 2}, {1, 2}},
      {2, 3, none, 1, {1, 2}, {3, 3}, {1, 2}, {3, 2}},       {2, none, 4, 1, {1, 2}, {1, 4}, {1, 2}, {1, 4}},
      {0, none, none, 3, {3, 0}, {3, 0}, {3, 0}, {3, 0}},
  };
  for (const Case& c : cases) {
    // Filled with values that appear in no row, so a bound that set() failed to write would stand
    // out.
    GxRangeBounds<double> viaSet(99, 98, 97, 96);
    viaSet.set(c.startMin, c.startMax, c.endMin, c.endMax);
    EXPECT_EQ(viaSet.start.min, c.setStart[0]);
    EXPECT_EQ(viaSet.start.max, c.setStart[1]);
    EXPECT_EQ(viaSet.end.min, c.setEnd[0]);
    EXPECT_EQ(viaSet.end.max, c.setEnd[1]) << "set, start min " << c.startMin;

    GxRangeBounds<double> made(c.startMin, c.startMax, c.endMin, c.endMax);
    EXPECT_EQ(made.start.min, c.ctorStart[0]);
    EXPECT_EQ(made.start.max, c.ctorStart[1]);
    EXPECT_EQ(made.end.min, c.ctorEnd[0]);
    EXPECT_EQ(made.end.max, c.ctorEnd[1]) << "constructor, start min " << c.startMin;
    EXPECT_TRUE(made.active);
  }
}

}  // namespace
