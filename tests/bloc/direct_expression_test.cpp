/*
 * Holds expressions prepared by DirectExpression against the same trees executed by the minscript
 * interpreter, and pins down which trees can be prepared at all. Each comparison replays one
 * numbered random sequence for every way of evaluating, so both the value and the number of draws
 * used can be compared. The counter behind that sequence lives in the fixture and has to be
 * restarted before each evaluation. The remaining tests cover the choice between doubles and
 * values, the trees that prepare refuses, and what the interpreter must hold for a prepared form
 * to apply.
 */
#include "bloc/DirectExpression.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "bloc/BlocMath.h"
#include "bloc/Utility.h"
#include "math_support.h"
#include "minscript/Interp.h"
#include "minscript/Parser.h"

namespace {

using bloc::BlocMath;
using bloc::DirectExpression;
using value::Value;

class DirectExpressionTest : public math_support::MathWorld {
 protected:
  // A fixed sequence of draws from the start, counted.
  void restartDraws() {
    draws = 0;
    // The counter goes up before it is used, so the first draw is 1 * 2654435761, about 0.618 of
    // the 32-bit range, and not 0. The product wraps modulo 2^32, which is well defined for
    // unsigned numbers.
    BlocMath::setRandomSource([this] { return static_cast<std::uint32_t>(++draws * 2654435761u); });
  }
  // Kinds are compared first, so an integer 1 and a float 1.0 differ. Floats are compared by their
  // bits, which tells 0.0 from -0.0 and lets a NaN match a NaN of the same bits; a plain == would
  // do neither.
  static bool same(const Value& a, const Value& b) {
    if (a.kind() != b.kind()) return false;
    if (!a.isFloat()) return value::equals(a, b);
    return std::bit_cast<std::uint64_t>(a.asFloat()) == std::bit_cast<std::uint64_t>(b.asFloat());
  }
  std::uint32_t draws = 0;
};

// The prepared form gives the interpreter's value, of the same kind, from the
// same draws.
TEST_F(DirectExpressionTest, GivesWhatTheInterpreterGives) {
  const char* texts[] = {
      "10 + math.randomSigned(2)",
      "math.random() * 360 - 180",
      "-(math.randomInt(7)) / 2",
      "math.randomBetween(1, 3) + math.randomBetween(3, 1) % 2",
      "(1 + 2) * math.PI",
      "math.TWO_PI / 3 - 1",
      "2147483647 * 3 - 5",
      "200 - 201 + 0.5",
      "math.randomBool(0.5) + 1",
      "math.randomIntBetween(-5, 5) < 0",
      "math.cos(math.PI) + math.sin(0)",
      "7 & math.randomInt(100) | 8",
      "1 / 0 - math.randomSign(0.5)",
      "math.sin(math.random(3) * 2) - -math.PI",
      "math.random(math.randomBetween(2, 4)) * -math.randomInt(9)",
      "-(math.random() * 0)",
      "math.random() * 0 - 0.0 * -1",
      "100000 * 100000 + math.random()",
      "-2147483647 - 2 + math.random(0)",
      "math.randomInt(3) * 2147483647 - 1",
      "5 + math.random() * 10",
      "1 + math.random()",
      "255.5 - math.randomSign(0.5) / 2",
      "math.randomBetween(4) * 2 - math.randomSigned()",
      "math.randomSign() + math.cos() - math.sin(math.random(7 - 9))",
      "math.randomBetween(2, math.randomInt(5)) / math.randomSigned(-3)",
  };
  for (const char* text : texts) {
    minscript::ExprPtr tree = minscript::Parser().parseString(text);
    auto direct = DirectExpression::prepare(*tree);
    ASSERT_TRUE(direct) << text;
    for (int run = 0; run < 5; ++run) {
      restartDraws();
      // Run 0 starts at the first draw and run 4 at the fifth, so each text is tried with five
      // different stretches of the sequence. The skipped draws are repeated before every
      // evaluation and therefore cancel out in the counts.
      for (int i = 0; i < run; ++i) BlocMath::draw();
      Value expected = interp.execute(*tree);
      // Kept aside because the next restartDraws sets the counter back to zero.
      std::uint32_t interpreterDraws = draws;
      restartDraws();
      for (int i = 0; i < run; ++i) BlocMath::draw();
      Value got = direct->evaluate();
      EXPECT_TRUE(same(got, expected)) << text << ": " << value::toText(got) << " instead of "
                                       << value::toText(expected);
      EXPECT_EQ(draws, interpreterDraws) << text;
      if (!direct->givesNumber()) continue;
      // Worked out in doubles: the same number, to the bit (0 and -0 apart).
      restartDraws();
      for (int i = 0; i < run; ++i) BlocMath::draw();
      double number = direct->evaluateNumber();
      // An integer result is brought to a double by toNumber first, since evaluateNumber has no
      // kind to compare.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(number), std::bit_cast<std::uint64_t>(bloc::toNumber(expected)))
          << text << ": " << number << " instead of " << bloc::toNumber(expected);
      EXPECT_EQ(draws, interpreterDraws) << text;
    }
  }
}

// Only trees whose every value is a number are worked out in doubles: a
// truth, a comparison or a bit operation on the way leaves it to values.
TEST_F(DirectExpressionTest, WorksInDoublesOnlyWhereEveryValueIsANumber) {
  const struct {
    const char* text;
    bool givesNumber;
  } cases[] = {
      {"5 + math.random() * 10", true},
      {"-(math.randomInt(7)) / 2 % 3", true},
      {"math.cos(math.PI) + math.sin(math.randomBetween(0, 1))", true},
      {"math.randomBool(0.5) + 1", false},
      {"math.randomIntBetween(-5, 5) < 0", false},
      {"7 & math.randomInt(100)", false},
      {"math.random(math.randomBool())", false},
  };
  // The last row shows that a truth is enough to rule out doubles even as an argument, where the
  // outer call still gives a number.
  for (const auto& c : cases) {
    auto direct = DirectExpression::prepare(*minscript::Parser().parseString(c.text));
    ASSERT_TRUE(direct) << c.text;
    EXPECT_EQ(direct->givesNumber(), c.givesNumber) << c.text;
  }
}

TEST_F(DirectExpressionTest, LeavesEverythingElseToTheInterpreter) {
  const char* texts[] = {
      "this.x + 1",
      "shot.speed",
      "math.nothing(1)",
      "math.PI(2)",
      "math",
      "\"a\" + 1",
      "math.random(1, 2, 3, 4, 5)",
      "x = 3",
      "!math.randomBool()",
      "math.random() ? 1 : 2",
  };
  // Refusal is an empty result and not an error, so a caller can fall back on the interpreter.
  for (const char* text : texts)
    EXPECT_FALSE(DirectExpression::prepare(*minscript::Parser().parseString(text))) << text;

  std::string deep = "1";
  // Two passes give ((1 + 1) + 1). Every node is an addition of numbers, which prepare takes
  // elsewhere, so what it refuses here is the nesting.
  for (int i = 0; i < 100; ++i) deep = "(" + deep + " + 1)";
  EXPECT_FALSE(DirectExpression::prepare(*minscript::Parser().parseString(deep)));
}

TEST_F(DirectExpressionTest, AppliesOnlyWhileMathIsTheMathObject) {
  EXPECT_TRUE(DirectExpression::appliesTo(interp));
  // The name now stands for a plain number, so calls prepared for the math object would no longer
  // mean the same.
  interp.variables.set("math", Value(3));
  EXPECT_FALSE(DirectExpression::appliesTo(interp));
  EXPECT_FALSE(DirectExpression::appliesTo(minscript::Interp()));
}

}  // namespace
