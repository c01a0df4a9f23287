/*
 * Checks how ParserUtility turns attribute values, as YAML yields them, into numbers, vectors and
 * enumeration values. The tests first ask whether a text can be worked out without an actor, since
 * that decides between a constant and an expression run later. Vectors are built from two such
 * numbers and are constant when both halves are. Values that are neither number nor text must fail
 * with a fixed message, whereas unknown enumeration texts fall back to a default.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "bloc/Utility.h"
#include "bloc/parser/ParserUtility.h"
#include "minscript/Ast.h"
#include "parser_support.h"

namespace {

using namespace parsertest;
using value::Value;

// Catches value::Thrown only, so an error of another type leaves the helper and fails the test.
// The fixed text for a call that did not throw makes a missing error show up as a mismatch of
// messages.
std::string thrownText(const std::function<void()>& f) {
  try {
    f();
  } catch (const value::Thrown& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(ParserNumbers, LiteralsAndFoldedTextsAreConstants) {
  struct Case {
    const char* yamlValue;
    double constant;
  };
  // The cases pass through YAML, which settles their type first: 180 arrives as a number, 24 - 1
  // and the quoted '1e3' as texts that must be folded.
  const Case cases[] = {
      {"180", 180},        {"2.5", 2.5},    {"-3", -3},          {"24 - 1", 23}, {"'-0.5 * (5 - 1) * 30'", -60},
      {"0.5 * 165", 82.5}, {"'1e3'", 1000}, {"(2 + 3) * 4", 20},
  };
  for (const auto& c : cases) {
    Value v = yaml(std::string("v: ") + c.yamlValue).asMap().get("v");
    auto type = ParserUtility::getExpressionType(v);
    ASSERT_TRUE(std::holds_alternative<double>(type)) << c.yamlValue;
    EXPECT_DOUBLE_EQ(std::get<double>(type), c.constant) << c.yamlValue;
    auto expression = ParserUtility::parseFloatExpression(v);
    EXPECT_TRUE(expression->isConstant()) << c.yamlValue;
    EXPECT_DOUBLE_EQ(expression->toValue(*Utility::CONST_EXPR_INTERPRETER), c.constant) << c.yamlValue;
  }
}

// One part that cannot be folded keeps the whole text an expression, as in 180 +
// math.randomSigned(60). The text "true" parses too but is no number, so it is not constant
// either; the boolean true, by contrast, is refused in the next test.
TEST(ParserNumbers, TextsThatNeedAnActorStayExpressions) {
  for (const char* text : {"math.randomBetween(-30, 30)", "speed_change", "this.direction_to_target", "true",
                           "180 + math.randomSigned(60)"}) {
    auto type = ParserUtility::getExpressionType(Value(text));
    EXPECT_TRUE(std::holds_alternative<minscript::ExprPtr>(type)) << text;
    EXPECT_FALSE(ParserUtility::parseFloatExpression(Value(text))->isConstant()) << text;
    // An empty result without an error is the answer here, since the text itself is valid.
    EXPECT_FALSE(ParserUtility::tryParseConstantExpression(Value(text))) << text;
  }
}

TEST(ParserNumbers, ValuesThatAreNoNumberOrTextFail) {
  struct Case {
    Value v;
    const char* message;
  };
  const Case cases[] = {
      {Value(true), "Invalid expression: true"},
      {Value(), "Invalid expression: null"},
      {yaml("[1, 2]"), "Invalid expression: [1,2]"},
      {yaml("{a: 1}"), "Invalid expression: {a => 1}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(thrownText([&] { ParserUtility::parseFloatExpression(c.v); }), c.message);
    // The same value that makes parseFloatExpression throw gives only an empty result here.
    EXPECT_FALSE(ParserUtility::tryParseConstantExpression(c.v));
  }
  // A text the expression language rejects raises the interpreter's typed error.
  for (const char* text : {"1 +", "$count - 1"}) {
    EXPECT_THROW(ParserUtility::parseFloatExpression(Value(text)), minscript::Error) << text;
    EXPECT_THROW(ParserUtility::tryParseConstantExpression(Value(text)), minscript::Error) << text;
  }
}

TEST(ParserNumbers, TypesOfValues) {
  struct Case {
    Value v;
    DataType type;
  };
  // A float counts as INTEGER when it is whole and fits 32 bits: 2.0 does, while 3e9 is whole but
  // above 2147483647 and stays FLOAT.
  const Case cases[] = {
      {Value(), DataType::NULL_},
      {yaml("{a: 1}"), DataType::MAP},
      {yaml("[1]"), DataType::SEQUENCE},
      {Value(2), DataType::INTEGER},
      {Value::rawFloat(2.0), DataType::INTEGER},
      {Value::rawFloat(3e9), DataType::FLOAT},
      {Value(2.5), DataType::FLOAT},
      {Value("2"), DataType::STRING},
      {Value(false), DataType::BOOLEAN},
  };
  for (const auto& c : cases) EXPECT_EQ(ParserUtility::getType(c.v), c.type) << value::toText(c.v);
  EXPECT_TRUE(ParserUtility::isScalar(Value()));
}

TEST(ParserNumbers, AttributeTextsToEnumerations) {
  using element::Coordinates;
  using element::Operation;
  // The last argument is the fallback for null, empty, unknown or non-text values. Names match
  // exactly, so neither a capital letter nor the enumerator's own name is accepted.
  auto coords = [](const Value& v) {
    return ParserUtility::stringToEnum(v, "coords", element::coordinatesByName, Coordinates::polar_coords);
  };
  EXPECT_EQ(coords(Value("cartesian")), Coordinates::cartesian_coords);
  EXPECT_EQ(coords(Value("polar")), Coordinates::polar_coords);
  for (const Value& v : {Value(), Value(""), Value("Cartesian"), Value("cartesian_coords"), Value(1)})
    EXPECT_EQ(coords(v), Coordinates::polar_coords) << value::toText(v);
  auto operation = [](const Value& v) {
    return ParserUtility::stringToEnum(v, "operation", element::operationByName, Operation::add_operation);
  };
  EXPECT_EQ(operation(Value("subtract")), Operation::subtract_operation);
  EXPECT_EQ(operation(Value("sett")), Operation::add_operation);
}

TEST(ParserNumbers, VectorsFoldWhenBothValuesAreConstant) {
  using element::Coordinates;
  minscript::Interp& interp = *Utility::CONST_EXPR_INTERPRETER;
  auto down = ParserUtility::parseVectorExpression(Value(2.5), Value(180), Coordinates::polar_coords);
  ASSERT_TRUE(std::dynamic_pointer_cast<ConstantVectorExpression>(down));
  // Pattern angle 180 points along positive y, so length 2.5 gives (0, 2.5).
  Vector& d = down->toValue(interp);
  // The flags tell which form is up to date. They must be checked before get_x() and get_y(),
  // because reading those works out the cartesian form.
  EXPECT_TRUE(d.lengthUpdated() && d.angleUpdated());
  EXPECT_FALSE(d.xUpdated() || d.yUpdated());
  EXPECT_NEAR(d.get_x(), 0, 1e-12);
  EXPECT_NEAR(d.get_y(), 2.5, 1e-12);

  // A number and a text that folds to one still make a constant vector; here the cartesian form is
  // the one filled.
  auto point = ParserUtility::parseVectorExpression(Value(0), Value("-330"), Coordinates::cartesian_coords);
  ASSERT_TRUE(std::dynamic_pointer_cast<ConstantVectorExpression>(point));
  Vector& p = point->toValue(interp);
  EXPECT_TRUE(p.xUpdated() && p.yUpdated());
  EXPECT_FALSE(p.lengthUpdated() || p.angleUpdated());
  EXPECT_EQ(p.get_y(), -330);

  // One half that needs an actor is enough to lose the constant form, and the coordinates then
  // choose the expression class.
  EXPECT_TRUE(std::dynamic_pointer_cast<PolarPolinomialVectorExpression>(
      ParserUtility::parseVectorExpression(Value(3), Value("this.direction"), Coordinates::polar_coords)));
  EXPECT_TRUE(std::dynamic_pointer_cast<CartesianPolinomialVectorExpression>(
      ParserUtility::parseVectorExpression(Value("x"), Value(1), Coordinates::cartesian_coords)));
  EXPECT_EQ(thrownText([] {
              ParserUtility::parseVectorExpression(Value(true), Value(1), element::Coordinates::polar_coords);
            }),
            "Invalid expression: true");
}

}  // namespace
