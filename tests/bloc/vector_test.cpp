/*
 * Checks Vector, which holds a cartesian and a polar form and works out a stale one only when it
 * is read. Writing one form makes the other stale, and the xUpdated() and lengthUpdated() kinds of
 * flags tell which is current. Vectors can also be offsets from another vector, and pooled ones
 * marked weak are given back by the operation that takes them as its argument. Angles here are
 * radians, with conversions to pattern degrees tested at the end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "bloc/Utility.h"
#include "bloc/Vector.h"

using bloc::Vector;

namespace {

class VectorTest : public ::testing::Test {
 protected:
  void SetUp() override { bloc::initRuntime(); }
};

constexpr double kPi = 3.141592653589793;

TEST_F(VectorTest, NewVectorIsAbsoluteZero) {
  Vector v;
  EXPECT_EQ(v.get_x(), 0);
  EXPECT_EQ(v.get_y(), 0);
  EXPECT_EQ(v.get_length(), 0);
  EXPECT_EQ(v.get_angle(), 0);
  EXPECT_FALSE(v.isRelative());
  EXPECT_FALSE(v.isWeak());
}

// The angle is 0 when both coordinates are smaller than 1e-7 in size. So (-9.9e-8, 0) gives 0,
// while -1e-7 itself is no longer below the limit and gives pi.
TEST_F(VectorTest, ZeroAngleThreshold) {
  struct Case {
    double x, y, angle;
  } cases[] = {
      {0, 0, 0}, {5e-8, -5e-8, 0}, {-9.9e-8, 0, 0}, {-1e-7, 0, kPi}, {0, 2e-7, kPi / 2},
  };
  for (const Case& c : cases) {
    Vector v;
    v.setCartesian(c.x, c.y);
    EXPECT_DOUBLE_EQ(v.get_angle(), c.angle) << c.x << "," << c.y;
  }
}

TEST_F(VectorTest, LazyFormsAndWrites) {
  Vector v;
  v.set_length(3);
  EXPECT_DOUBLE_EQ(v.get_x(), 3);
  EXPECT_DOUBLE_EQ(v.get_y(), 0);

  Vector n;
  n.setPolar(-2, 0);
  // A negative length is kept as written while the polar form is current.
  EXPECT_EQ(n.get_length(), -2);
  EXPECT_DOUBLE_EQ(n.get_x(), -2);
  // Writing y makes the polar form stale. Worked out again from (-2, 0) it is length 2 at angle
  // pi: the same point, but the negative length is gone.
  n.set_y(0);
  EXPECT_DOUBLE_EQ(n.get_length(), 2);
  EXPECT_DOUBLE_EQ(n.get_angle(), kPi);

  Vector a;
  a.set_angle(7);
  EXPECT_EQ(a.get_angle(), 7);     // never brought into a range
  EXPECT_DOUBLE_EQ(a.get_x(), 0);  // length 0

  // Writing x into a stale cartesian form keeps y from the polar form.
  Vector w;
  w.setPolar(2, kPi / 2);
  w.set_x(5);
  EXPECT_DOUBLE_EQ(w.get_y(), 2);
  EXPECT_FALSE(w.lengthUpdated());
}

// Both numbers read at once are the numbers read one by one, to the bit,
// whichever of them was stale.
TEST_F(VectorTest, BothCartesianNumbersAtOnceMatchTheSeparateReaders) {
  struct {
    double length, angle;
    bool xFirst, yFirst;  // read before, so that only the other one is stale
  } cases[] = {{2, 0.3, false, false}, {7.5, -2.9, true, false}, {0.1, 1e-9, false, true}, {-3, 4.2, false, false}};
  for (auto c : cases) {
    Vector once, apart;
    once.setPolar(c.length, c.angle);
    apart.setPolar(c.length, c.angle);
    // Reading one coordinate refreshes that one alone, which sets up the half-stale cases.
    if (c.xFirst) once.get_x();
    if (c.yFirst) once.get_y();
    double x = 0, y = 0;
    once.getCartesian(x, y);
    EXPECT_EQ(x, apart.get_x()) << c.angle;
    EXPECT_EQ(y, apart.get_y()) << c.angle;
    EXPECT_TRUE(once.xUpdated() && once.yUpdated());
    EXPECT_TRUE(once.lengthUpdated() && once.angleUpdated()) << "the polar form stays";
  }
}

TEST_F(VectorTest, SetCopiesStaleFormsAndFlags) {
  Vector src;
  src.setCartesian(3, 4);
  Vector copy;
  // The copy takes over the stale polar form as stale and works out the length 5 from (3, 4) by
  // itself.
  copy.set(src);
  EXPECT_FALSE(copy.lengthUpdated());
  EXPECT_DOUBLE_EQ(copy.get_length(), 5);
  EXPECT_FALSE(src.lengthUpdated());  // the source was not touched
}

// Offsets add up along the chain: 100 + 10 + 3 = 113 and 100 + 0 + 4 = 104. The links refer to the
// vectors themselves, so moving the base later shows in the next result, and a vector must outlive
// those relative to it.
TEST_F(VectorTest, RelativeChains) {
  Vector base;
  base.setCartesian(100, 100);
  Vector mid;
  mid.setCartesian(10, 0);
  mid.setRelative(base);
  Vector leaf;
  leaf.setCartesian(3, 4);
  leaf.setRelative(mid);

  Vector out;
  leaf.getAbsolute(out);
  EXPECT_DOUBLE_EQ(out.get_x(), 113);
  EXPECT_DOUBLE_EQ(out.get_y(), 104);

  base.setCartesian(0, 0);
  leaf.getAbsolute(out);
  EXPECT_DOUBLE_EQ(out.get_x(), 13);
  EXPECT_DOUBLE_EQ(out.get_y(), 4);
}

// With no base to add, the polar form is passed on as it is, without a conversion that could round
// it.
TEST_F(VectorTest, AbsoluteValueOfPolarOnlyVectorStaysPolar) {
  Vector v;
  v.setPolar(2, 1);
  Vector out;
  v.getAbsolute(out);
  EXPECT_TRUE(out.lengthUpdated());
  EXPECT_FALSE(out.xUpdated());
  EXPECT_EQ(out.get_length(), 2);
}

TEST_F(VectorTest, RelativeAbsoluteAndDetach) {
  Vector r;
  r.setCartesian(10, 20);
  Vector v;
  v.setCartesian(5, 0);
  v.setRelative(r);
  Vector out;
  v.getAbsolute(out);
  EXPECT_DOUBLE_EQ(out.get_x(), 15);

  // Detaching makes the sum the vector's own value, (5 + 10, 0 + 20), and drops the link.
  v.detach();
  EXPECT_FALSE(v.isRelative());
  EXPECT_DOUBLE_EQ(v.get_x(), 15);
  EXPECT_DOUBLE_EQ(v.get_y(), 20);

  v.setRelative(r);
  // Unlike detach(), this adds nothing: x stays 15 and does not become 25.
  v.setAbsolute();  // the offset becomes the absolute value
  v.getAbsolute(out);
  EXPECT_DOUBLE_EQ(out.get_x(), 15);
}

TEST_F(VectorTest, WeakArgumentGoesBackToThePool) {
  Vector v;
  Vector* w = Vector::weak();
  EXPECT_TRUE(w->isWeak());
  w->setCartesian(1, 2);
  // The call consumes its weak argument. The pointer is used afterwards only to see that the
  // vector is back in the pool, reset to zero and no longer weak.
  v.add(*w);
  EXPECT_DOUBLE_EQ(v.get_x(), 1);
  EXPECT_DOUBLE_EQ(v.get_y(), 2);
  EXPECT_TRUE(w->inPool());
  EXPECT_FALSE(w->isWeak());
  EXPECT_EQ(w->get_x(), 0);
  EXPECT_EQ(Vector::weak(), w);  // last in, first out
  // Subtracting the zero vector leaves v unchanged and gives the weak one back.
  v.subtract(*w);
  EXPECT_DOUBLE_EQ(v.get_x(), 1);
}

// A vector put back twice could be handed to two owners, so the second release throws.
TEST_F(VectorTest, DoubleReleaseIsCaught) {
  Vector* v = Vector::take();
  Vector::release(v);
  EXPECT_THROW(Vector::release(v), std::logic_error);
}

TEST_F(VectorTest, EmptyPoolMakesANewVector) {
  auto& pool = Vector::pool();
  std::vector<Vector*> taken;
  while (pool.length() > 0) taken.push_back(Vector::take());
  // With the pool drained, this one has to be created, and it must look just like a pooled one.
  Vector* fresh = Vector::weak();
  EXPECT_TRUE(fresh->isWeak());
  EXPECT_EQ(fresh->get_length(), 0);
  Vector::release(fresh);
  for (Vector* v : taken) Vector::release(v);
}

// Writes to a null reference are dropped, and set_value returns 0 rather than the value passed.
TEST_F(VectorTest, NullReferencesReadZero) {
  EXPECT_EQ(bloc::Utility::NULL_FLOAT_REF->set_value(5), 0);
  EXPECT_EQ(bloc::Utility::NULL_FLOAT_REF->get_value(), 0);
  EXPECT_EQ(bloc::Utility::NULL_DIRECTION_ANGLE_REF->set_value(5), 0);
}

// The references share one vector: x 3 and y 4 read as length 5, and turning the angle to 0 then
// puts all of that length on x.
TEST_F(VectorTest, ComponentReferencesReachTheirVector) {
  Vector v;
  v.xRef().set_value(3);
  v.yRef().set_value(4);
  EXPECT_DOUBLE_EQ(v.lengthRef().get_value(), 5);
  v.angleRef().set_value(0);
  EXPECT_DOUBLE_EQ(v.get_x(), 5);
}

// Pattern angle 90 is 0 radians, so pattern 0 is a quarter turn below it and pi radians is 180 +
// 90 = 270. The comparisons are exact, so the constants must not lose a bit on the way there and
// back.
TEST_F(VectorTest, AngleConstants) {
  using bloc::Utility;
  EXPECT_EQ(Utility::TO_RADIANS * Utility::TO_DEGREES, 1.0);
  EXPECT_EQ(bloc::patternToRadians(90), 0);
  EXPECT_EQ(bloc::radiansToPattern(0), 90);
  EXPECT_EQ(bloc::patternToRadians(0), -1.5707963267948966);
  EXPECT_EQ(bloc::radiansToPattern(bloc::patternToRadians(0)), 0);
  EXPECT_EQ(bloc::radiansToPattern(kPi), 270);
}

}  // namespace
