/*
 * Checks the matrix, rectangle and color arithmetic with small values that can be worked out by
 * hand. The order of combination matters most: matrix operations act after what the matrix already
 * does, while a concatenated color transform acts before it. Edge cases are a matrix without an
 * inverse, empty rectangles and channels out of range.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "scene/geom/ColorTransform.h"
#include "scene/geom/Matrix.h"
#include "scene/geom/Rectangle.h"

using scene::geom::ColorTransform;
using scene::geom::Matrix;
using scene::geom::Point;
using scene::geom::Rectangle;

TEST(Matrix, OperationsApplyAfterTheMatrixSoFar) {
  Matrix m;
  m.translate(10, 0);
  m.scale(2, 3);  // scales the translation too
  EXPECT_EQ(m, Matrix(2, 0, 0, 3, 20, 0));
  m.rotate(M_PI / 2);
  Point p = m.transformPoint({1, 0});  // (2, 0) + (20, 0) = (22, 0), turned to (0, 22)
  // Compared with a tolerance because the sine and cosine of M_PI / 2 are not exact in floating
  // point.
  EXPECT_NEAR(p.x, 0, 1e-9);
  EXPECT_NEAR(p.y, 22, 1e-9);

  Matrix a(1, 0, 0, 1, 5, 7), b(2, 0, 0, 2, 0, 0);
  // (1, 1) moves to (6, 8) and then doubles to (12, 16).
  a.concat(b);  // first a, then b
  EXPECT_EQ(a.transformPoint({1, 1}), Point(12, 16));
}

TEST(Matrix, InvertUndoesTheMapping) {
  const Matrix cases[] = {{2, 0, 0, 3, 20, -4}, {0, 1, -1, 0, 24, -10}, {1.5, 0.5, -0.25, 2, 3, 9}};
  for (const Matrix& m : cases) {
    Matrix inv = m;
    inv.invert();
    Point back = inv.transformPoint(m.transformPoint({3.5, -7}));
    EXPECT_NEAR(back.x, 3.5, 1e-9);
    EXPECT_NEAR(back.y, -7, 1e-9);
  }
  Matrix singular(0, 0, 0, 0, 4, 5);
  singular.invert();
  // With no inverse to compute, the linear part stays zero and the translation is negated.
  EXPECT_EQ(singular, Matrix(0, 0, 0, 0, -4, -5));
}

TEST(Rectangle, IntersectionAndUnion) {
  struct Case {
    Rectangle a, b, common;
  } cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
      {{0, 0, 10, 10}, {10, 0, 5, 5}, {0, 0, 0, 0}},  // touching edges share nothing
      {{0, 0, 10, 10}, {20, 20, 1, 1}, {0, 0, 0, 0}},
      {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
  };
  for (auto& c : cases) EXPECT_EQ(c.a.intersection(c.b), c.common);
  EXPECT_EQ(Rectangle(0, 0, 10, 10).unionWith({20, 5, 5, 10}), Rectangle(0, 0, 25, 15));
  // An empty rectangle adds nothing; otherwise the union would stretch back to (0, 0).
  EXPECT_EQ(Rectangle().unionWith({1, 2, 3, 4}), Rectangle(1, 2, 3, 4));
  EXPECT_TRUE(Rectangle(0, 0, 2, 2).contains(1.5, 0));
  EXPECT_FALSE(Rectangle(0, 0, 2, 2).contains(2, 0));
}

TEST(ColorTransform, ConcatAppliesTheSecondFirst) {
  ColorTransform outer(0.5, 1, 1, 1, 10, 0, 0, 0);
  ColorTransform inner(1, 1, 1, 0.5, 20, 0, 0, 0);
  ColorTransform both = outer;
  both.concat(inner);
  uint32_t c = 0xFF402000;
  // For red, 0x40 is 64: inner gives 84, outer 84 * 0.5 + 10 = 52.
  EXPECT_EQ(both.apply(c), outer.apply(inner.apply(c)));
  // Channels are clamped and rounded.
  EXPECT_EQ(ColorTransform(2, 1, 1, 1, 0, -300, 0, 0).apply(0xFF90FF00), 0xFFFF0000u);
  ColorTransform tint;
  tint.set_color(0x123456);
  EXPECT_EQ(tint.apply(0xFFFFFFFF), 0xFF123456u);
  EXPECT_EQ(tint.get_color(), 0x123456u);
}
