/*
 * Checks the parts that running patterns rest on: the math object scripts see, conversions of
 * values to numbers and truth, expressions, and the pools behind an actor's state. Random
 * functions are tested by replacing BlocMath's random source with a fixed list of draws, which
 * makes each result exact. The last test builds random element trees, runs and interrupts them on
 * one actor, and compares the pool sizes before and after.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "bloc/BlocMath.h"
#include "bloc/Numbers.h"
#include "bloc/testing/TestActor.h"
#include "bloc/testing/Trees.h"
#include "math_support.h"
#include "minscript/Interp.h"
#include "minscript/Parser.h"

namespace {

using namespace bloc::testing::trees;
using bloc::BlocMath;
using value::Value;

constexpr double kPi = 3.141592653589793;

// Parses the text anew and runs it on the caller's interpreter, so variables set there, such as
// this, are visible to it. The result goes through toNumber, which hides its original type.
double eval(minscript::Interp& interp, const std::string& text) {
  minscript::Parser parser;
  return bloc::toNumber(interp.execute(*parser.parseString(text)));
}

class MathTest : public math_support::MathWorld {
 protected:
  // Scripted draws, given as fractions of 2^32.
  void draws(std::vector<double> fractions) {
    // The source is called after this function has returned, so the list and the position live
    // behind shared pointers that the lambda keeps. The pointer also lets the lambda, which is not
    // mutable, advance the position.
    auto queue = std::make_shared<std::vector<double>>(std::move(fractions));
    auto next = std::make_shared<std::size_t>(0);
    BlocMath::setRandomSource([queue, next] {
      // The list starts over when it runs out, so one fraction serves any number of draws. It must
      // not be empty, as the size is the divisor.
      double f = (*queue)[(*next)++ % queue->size()];
      // Fractions must stay below 1, because 1 would give 2^32, which does not fit the result. A
      // fraction of 0.5 gives 2147483648.
      return static_cast<std::uint32_t>(f * 4294967296.0);
    });
  }
};

TEST_F(MathTest, MembersWithScriptedDraws) {
  struct Case {
    const char* text;
    std::vector<double> draws;
    double expected;
  } cases[] = {
      {"math.random()", {0.25}, 0.25},
      {"math.random(0)", {0.9}, 0},
      {"math.random(8)", {0.5}, 4},
      {"math.randomBetween(5, 2)", {0.5}, 3.5},
      {"math.randomBetween(3, 3)", {0.7}, 3},
      {"math.randomSign(1)", {0.99}, 1},
      {"math.randomSign(0)", {0}, -1},
      {"math.randomSigned(20)", {0.25, 0.5}, 10},
      {"math.randomSigned(20)", {0.75, 0.5}, -10},
      {"math.randomInt(2.9)", {0.75}, 1},
      {"math.randomInt(0)", {0.5}, 0},
      {"math.randomInt(-3)", {0.5}, -2},
      {"math.randomIntBetween(1, 4)", {0.99}, 3},
      {"math.randomIntBetween(3, 3)", {0.5}, 3},
      {"math.randomIntBetween(-2147483648, 2147483647)", {0.5}, -1},
      {"math.randomIntBetween(2147483647, -2147483648)", {0}, -2147483648.0},
      {"math.randomIntBetween(-2147483648, 2147483647)", {0.9999999999}, 2147483646},
      {"math.cos()", {0}, 1},
      {"math.TWO_PI", {0}, 2 * kPi},
      {"180 + math.randomSigned(20)", {0.1, 0.5}, 190},
  };
  for (const Case& c : cases) {
    // Each case installs a new script, so its draws start at the first fraction whatever the case
    // before used up.
    draws(c.draws);
    EXPECT_DOUBLE_EQ(eval(interp, c.text), c.expected) << c.text;
  }
}

// The draw is 0, the lowest there is, yet the call without an argument gives false, which fits a
// default chance of 0. The second call reads the same single fraction again.
TEST_F(MathTest, RandomBoolDefaultsToFalse) {
  draws({0.0});
  EXPECT_EQ(interp.execute(*minscript::Parser().parseString("math.randomBool()")).asBool(), false);
  EXPECT_EQ(interp.execute(*minscript::Parser().parseString("math.randomBool(1)")).asBool(), true);
}

TEST_F(MathTest, UnscriptedDrawsStayInRange) {
  for (int i = 0; i < 1000; ++i) {
    double r = BlocMath::draw();
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 1);
  }
}

// Text counts by its leading number, so "12abc" is 12 and "abc" is 0. Truth looks at the whole
// part: 0.5 is false although it is not zero, while -1.5 is true.
TEST(Conversions, ValuesToNumbersAndTruth) {
  struct Case {
    Value v;
    double number;
    bool truth;
  } cases[] = {
      {Value(), 0, false},
      {Value(true), 1, true},
      {Value(false), 0, false},
      {Value(7), 7, true},
      {Value::rawFloat(0.5), 0.5, false},
      {Value::rawFloat(-1.5), -1.5, true},
      {Value::rawFloat(NAN), NAN, true},
      {Value("12abc"), 12, true},
      {Value("abc"), 0, false},
      {Value::object(), 0, false},
  };
  for (const Case& c : cases) {
    double n = bloc::toNumber(c.v);
    // NaN equals nothing, itself included, so it needs its own check.
    if (std::isnan(c.number)) {
      EXPECT_TRUE(std::isnan(n));
    } else {
      EXPECT_DOUBLE_EQ(n, c.number) << value::toText(c.v);
    }
    EXPECT_EQ(bloc::toTruth(c.v), c.truth) << value::toText(c.v);
  }
}

// Fractions are cut toward zero. NaN and values out of range, whatever their sign, give INT32_MIN,
// where a plain C++ cast would be undefined.
TEST(Conversions, IntTruncationNeverOverflows) {
  EXPECT_EQ(bloc::toInt32(2.9), 2);
  EXPECT_EQ(bloc::toInt32(-2.9), -2);
  EXPECT_EQ(bloc::toInt32(NAN), INT32_MIN);
  EXPECT_EQ(bloc::toInt32(1e300), INT32_MIN);
  EXPECT_EQ(bloc::toInt32(-1e300), INT32_MIN);
}

// Angle 0 points along negative y, 90 along positive x and 180 along positive y. The tolerance is
// needed because the cosine of a rounded right angle is not exactly 0.
TEST(Expressions, PolarVectorsPointTheWayOfPatternAngles) {
  bloc::initRuntime();
  minscript::Interp interp;
  struct Case {
    double degrees, x, y;
  } cases[] = {{0, 0, -2}, {90, 2, 0}, {180, 0, 2}};
  for (const Case& c : cases) {
    bloc::PolarPolinomialVectorExpression e(num(2), num(c.degrees));
    bloc::Vector& v = e.toValue(interp);
    EXPECT_NEAR(v.get_x(), c.x, 1e-12);
    EXPECT_NEAR(v.get_y(), c.y, 1e-12);
    EXPECT_EQ(&v, &e.toValue(interp));  // one result vector, overwritten each time
  }
}

TEST(Expressions, NonNumbersConvert) {
  bloc::initRuntime();
  minscript::Interp interp;
  EXPECT_EQ(expr("null")->toValue(interp), 0);
  EXPECT_EQ(expr("true")->toValue(interp), 1);
  EXPECT_EQ(expr("'4 apples'")->toValue(interp), 4);
}

TEST(Expressions, NullAccessorReadsZero) {
  bloc::initRuntime();
  minscript::Interp interp;
  // With this accessor bound to this, reads give zero instead of failing, and direction_to_target
  // is an integer zero rather than null.
  interp.variables.set("this", Value::host(value::make<bloc::NullActorAccessor>()));
  EXPECT_TRUE(interp.execute(*minscript::Parser().parseString("this.direction_to_target")).isInt());
  EXPECT_EQ(eval(interp, "this.x + this.speed"), 0);
}

// Plain arithmetic works here, but this.x raises an error instead of reading zero as it does with
// a null accessor.
TEST(Expressions, ConstantInterpreterKnowsNoPatternNames) {
  bloc::initRuntime();
  minscript::Parser parser;
  EXPECT_EQ(bloc::toNumber(bloc::Utility::CONST_EXPR_INTERPRETER->execute(*parser.parseString("2 * 3"))), 6);
  EXPECT_ANY_THROW(bloc::Utility::CONST_EXPR_INTERPRETER->execute(*parser.parseString("this.x")));
}

// Random small trees through many reset, set and run cycles: every record,
// gun and vector goes back to its pool, and none is in two places.
TEST(PoolBalance, RandomTreesLeaveEveryPoolBalanced) {
  bloc::initRuntime();
  // The fixed seed repeats the same draws on each run. Several arguments of one call draw from it,
  // and C++ leaves their order open, so another compiler may build other trees.
  std::mt19937 rng(12345);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::function<E(int)> make = [&](int depth) -> E {
    // From depth 3 on only the kinds 0 to 4 are picked, which have no children, so the recursion
    // ends.
    int kind = depth > 2 ? pick(5) : pick(11);
    switch (kind) {
      case 0: return waitFor(pick(3));
      case 1: return length(ElementName(5), Operation(pick(3)), num(pick(5)), pick(3));
      case 2: return angle(ElementName(14), Operation(pick(3)), num(pick(90)), pick(3));
      case 3: return vec(ElementName(12), Operation(pick(3)), polar(1, pick(360)), pick(3));
      case 4: return rate(ElementName(7), Operation(pick(3)), num(1), pick(2));
      case 5: return seq({make(depth + 1), make(depth + 1)});
      case 6: return par({make(depth + 1), make(depth + 1)});
      case 7: return loop(1 + pick(3), make(depth + 1));
      case 8: return shot(seq({make(depth + 1), fire()}));
      case 9: return async(make(depth + 1));
      default: return ifCommand("x", make(depth + 1), make(depth + 1));
    }
  };
  // Lists how many items lie free in each pool. A lost item makes a number smaller, one put back
  // twice makes it larger.
  auto poolSizes = [] {
    using namespace bloc::state;
    return std::vector<int>{CountState::pool().length(),    ConditionalBranchState::pool().length(),
                            VectorState::pool().length(),   ParallelState::pool().length(),
                            VariableState::pool().length(), VariableValue::pool().length(),
                            bloc::Gun::pool().length(),     bloc::Vector::pool().length()};
  };
  bloc::testing::TestActor actor;  // no world: fire only needs a gun
  auto before = poolSizes();
  for (int cycle = 0; cycle < 200; ++cycle) {
    // Starting replaces the pattern of the cycle before, which may have run for 0 to 7 frames.
    // Records of elements that were never finished must therefore be given back as well.
    actor.start(pattern(seq({make(0), make(0)})));
    int frames = pick(8);
    for (int f = 0; f < frames; ++f) actor.step();
  }
  // The last cycle may have stopped midway with records still taken, so they must go back before
  // the sizes are compared.
  actor.resetPattern();
  // The actor held its root gun before and holds a fresh one after.
  EXPECT_EQ(poolSizes(), before);
  // Both vectors are taken before the loop body first runs, so neither can be the other one handed
  // back.
  for (auto* v : {bloc::Vector::weak(), bloc::Vector::weak()}) {
    EXPECT_FALSE(v->inPool());
    bloc::Vector::release(v);
  }
}

}  // namespace
