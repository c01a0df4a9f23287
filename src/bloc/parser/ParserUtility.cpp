/*
 * Sorts the values of a pattern file into kinds and turns numbers and texts into constants or
 * expression objects. A text goes through one shared parser, then fold tries the tree on the bare
 * interpreter: a number becomes a constant while the tree is built, and anything else keeps its
 * tree for later evaluation. Vectors send both of their components along the same path.
 */
#include "bloc/parser/ParserUtility.h"

#include <cmath>
#include <limits>

#include "bloc/Utility.h"
#include "bloc/parser/ElementArgument.h"
#include "bloc/parser/PatternArgument.h"
#include "minscript/Interp.h"
#include "minscript/Parser.h"

namespace bloc::parser {

void fail(std::string message) { value::fail(std::move(message)); }

bool ParserUtility::isInt(const value::Value& v) {
  if (v.isInt()) return true;
  if (!v.isFloat()) return false;
  double d = v.asFloat();
  return std::isfinite(d) && std::floor(d) == d && d >= std::numeric_limits<std::int32_t>::min() &&
         d <= std::numeric_limits<std::int32_t>::max();
}

// isInt has to be asked before isNumber, or whole floats would count as FLOAT: 2.0 gives INTEGER,
// 2.5 gives FLOAT.
DataType ParserUtility::getType(const value::Value& v) {
  if (v.isNull()) return DataType::NULL_;
  if (isMap(v)) return DataType::MAP;
  if (isSequence(v)) return DataType::SEQUENCE;
  if (isInt(v)) return DataType::INTEGER;
  if (v.isNumber()) return DataType::FLOAT;
  if (v.isString()) return DataType::STRING;
  if (v.isBool()) return DataType::BOOLEAN;
  return DataType::OTHER;
}

minscript::Parser& ParserUtility::scriptParser() {
  static minscript::Parser parser;
  return parser;
}

namespace {

// The value of a parsed text on the bare interpreter, when it is a number.
std::optional<double> fold(const minscript::ExprPtr& expression) {
  // Only the execution is guarded. Callers parse before they call, so a syntax error still reaches
  // them. A result that is not a number gives no constant either.
  try {
    value::Value result = Utility::CONST_EXPR_INTERPRETER->execute(*expression);
    if (result.isNumber()) return result.asNumber();
  } catch (...) {
    // Anything the bare interpreter cannot evaluate needs an actor.
  }
  return std::nullopt;
}

}  // namespace

ParserUtility::ExpressionType ParserUtility::getExpressionType(const value::Value& v) {
  if (v.isNumber()) return v.asNumber();
  if (!v.isString()) fail("Invalid expression: " + text(v));
  minscript::ExprPtr expression = scriptParser().parseString(v.asString());
  if (std::optional<double> constant = fold(expression)) return *constant;
  return expression;
}

NumericalExpressionPtr ParserUtility::parseFloatExpression(const value::Value& v) {
  ExpressionType type = getExpressionType(v);
  if (const double* constant = std::get_if<double>(&type)) return std::make_shared<ConstantExpression>(*constant);
  return std::make_shared<PolinomialExpression>(std::get<minscript::ExprPtr>(std::move(type)));
}

std::optional<double> ParserUtility::tryParseConstantExpression(const value::Value& v) {
  if (v.isNumber()) return v.asNumber();
  if (!v.isString()) return std::nullopt;
  return fold(scriptParser().parseString(v.asString()));
}

VectorExpressionPtr ParserUtility::parseVectorExpression(const value::Value& a, const value::Value& b,
                                                         element::Coordinates coordinates) {
  std::optional<double> ca = tryParseConstantExpression(a);
  std::optional<double> cb = tryParseConstantExpression(b);
  // Both components must fold to get a constant vector. If only one does, parseFloatExpression
  // parses both again below and wraps that one in a ConstantExpression. A null component gives no
  // constant here and then raises "Invalid expression" there.
  if (ca && cb) {
    auto vector = std::make_unique<Vector>();
    if (coordinates == element::Coordinates::cartesian_coords)
      vector->setCartesian(*ca, *cb);
    else
      vector->setPolar(*ca, patternToRadians(*cb));
    return std::make_shared<ConstantVectorExpression>(std::move(vector));
  }
  NumericalExpressionPtr ea = parseFloatExpression(a);
  NumericalExpressionPtr eb = parseFloatExpression(b);
  if (coordinates == element::Coordinates::cartesian_coords)
    return std::make_shared<CartesianPolinomialVectorExpression>(std::move(ea), std::move(eb));
  return std::make_shared<PolarPolinomialVectorExpression>(std::move(ea), std::move(eb));
}

// One shared instance, because NamedPatternArgument::isEmpty recognises an empty body by comparing
// pointers with it.
const std::shared_ptr<ElementArgument>& ParserUtility::NULL_ELEMENT_ARGUMENT() {
  static const std::shared_ptr<ElementArgument> instance = std::make_shared<NullElementArgument>();
  return instance;
}

const std::shared_ptr<PatternArgument>& ParserUtility::NULL_PATTERN_ARGUMENT() {
  static const std::shared_ptr<PatternArgument> instance = std::make_shared<NullPatternArgument>();
  return instance;
}

}  // namespace bloc::parser
