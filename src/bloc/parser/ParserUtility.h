#pragma once
// What every argument class of the pattern parser shares: the kinds of YAML
// values, attribute texts to enumeration values, and the number rule: a number
// in a pattern file is a literal, a text that folds to a constant when the
// tree is built, or an expression evaluated by the acting actor at each use.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "bloc/Expression.h"
#include "bloc/element/Operand.h"
#include "minscript/Ast.h"
#include "value/Value.h"

namespace minscript {
class Parser;
}

namespace bloc::parser {

class ElementArgument;
class PatternArgument;

enum class DataType { MAP, SEQUENCE, INTEGER, FLOAT, STRING, BOOLEAN, NULL_, OTHER };

// Raises a message of the parser (a text error).
[[noreturn]] void fail(std::string message);

struct ParserUtility {
  static bool isMap(const value::Value& v) { return v.isMap(); }
  static bool isSequence(const value::Value& v) {
    return v.kind() == value::Kind::Array || v.kind() == value::Kind::List;
  }
  static bool isScalar(const value::Value& v) { return !isMap(v) && !isSequence(v); }
  // An Int, or a Float with no fraction inside the signed 32-bit range.
  static bool isInt(const value::Value& v);
  static bool isFloat(const value::Value& v) { return v.isNumber(); }
  static bool isString(const value::Value& v) { return v.isString(); }
  static bool isBool(const value::Value& v) { return v.isBool(); }
  static DataType getType(const value::Value& v);

  // The value's text form: "null", "true", numbers by their shortest form
  // with at most 15 significant digits, texts as they are.
  static std::string text(const value::Value& v) { return value::toText(v); }

  // The enumeration value named by the value's text, an underscore and the
  // suffix, looked up with `byName`; `fallback` for null, an empty text or a
  // name that matches nothing (case included).
  template <class E, class Lookup>
  static E stringToEnum(const value::Value& v, std::string_view suffix, Lookup byName, E fallback) {
    if (v.isNull()) return fallback;
    std::string name = text(v);
    if (name.empty()) return fallback;
    name += '_';
    name += suffix;
    std::optional<E> found = byName(name);
    return found ? *found : fallback;
  }

  // The number rule. A constant holds its value; an expression its tree.
  using ExpressionType = std::variant<double, minscript::ExprPtr>;
  static ExpressionType getExpressionType(const value::Value& v);
  static NumericalExpressionPtr parseFloatExpression(const value::Value& v);
  // The constant when the value folds to one; null otherwise (without
  // "Invalid expression: "; a syntax error still propagates).
  static std::optional<double> tryParseConstantExpression(const value::Value& v);
  static VectorExpressionPtr parseVectorExpression(const value::Value& a, const value::Value& b,
                                                   element::Coordinates coordinates);

  // The one expression parser of every pattern text.
  static minscript::Parser& scriptParser();

  static const std::shared_ptr<ElementArgument>& NULL_ELEMENT_ARGUMENT();
  static const std::shared_ptr<PatternArgument>& NULL_PATTERN_ARGUMENT();
};

}  // namespace bloc::parser
