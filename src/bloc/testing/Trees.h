// Small builders for element trees made by hand (tests, benchmarks, blocrun),
// each link from a child to what holds it set by the parser's own rule
// (parser::setParent), so that a tree built here is wired as a parsed one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bloc/Expression.h"
#include "bloc/Utility.h"
#include "bloc/element/Action.h"
#include "bloc/element/Branch.h"
#include "bloc/element/Control.h"
#include "bloc/element/Operand.h"
#include "bloc/element/OperandFactory.h"
#include "bloc/element/Shot.h"
#include "bloc/element/Variable.h"
#include "bloc/parser/ElementArgument.h"
#include "minscript/Parser.h"

namespace bloc::testing::trees {

using namespace bloc;
using namespace bloc::element;
using parser::setParent;
using E = ElementPtr;

inline NumericalExpressionPtr num(double v) { return std::make_shared<ConstantExpression>(v); }
// One parser is made at the first call and shared by all later ones, so calls from several threads
// must not overlap.
inline NumericalExpressionPtr expr(const std::string& text) {
  static minscript::Parser parser;
  return std::make_shared<PolinomialExpression>(parser.parseString(text));
}

// The top element is dereferenced for the link, so it must not be null; Utility::NULL_ELEMENT
// stands for an empty one.
inline PatternPtr pattern(E top) {
  auto p = std::make_shared<AnonymousPattern>(top);
  setParent(*top, *p);
  return p;
}
// Gives the pattern its name but does not itself enter it anywhere for lookup.
inline PatternPtr named(const std::string& name, E top) {
  auto p = std::make_shared<NamedPattern>(name, top);
  setParent(*top, *p);
  return p;
}

// L needs a constructor taking the children. They are copied into it and not moved, because the
// loop below still needs them to set each link. An empty list is linked to nothing and gives an L
// without children.
template <class L>
E list(std::vector<E> children) {
  auto l = std::make_shared<L>(children);
  for (auto& c : children) setParent(*c, *l);
  return l;
}
inline E seq(std::vector<E> children) { return list<Sequence>(std::move(children)); }
inline E par(std::vector<E> children) { return list<Parallel>(std::move(children)); }

inline E waitExpr(NumericalExpressionPtr n) { return std::make_shared<Wait>(std::move(n)); }
inline E waitFor(double n) { return waitExpr(num(n)); }

// W holds a pattern and not a bare element, so the body is first put into an anonymous one and two
// links are set: body to pattern, pattern to W. loop(3, waitFor(2)) thus gives a Loop holding a
// pattern holding a Wait. The further arguments follow the pattern in W's constructor.
template <class W, class... A>
E wrap(E body, A... args) {
  auto p = pattern(body);
  auto w = std::make_shared<W>(p, args...);
  setParent(*p, *w);
  return w;
}
inline E loop(double n, E body) { return wrap<Loop>(body, num(n)); }
inline E loopExpr(NumericalExpressionPtr n, E body) { return wrap<Loop>(body, std::move(n)); }
inline E endless(E body) { return wrap<Endless>(body); }
inline E async(E body) { return wrap<Async>(body); }
inline E shot(E body) { return wrap<LocalShot>(body); }

// The default is a real shared pattern and not a null pointer, as the link below dereferences it.
// Of the categories, TestActor::fire tells only "agent" apart; "default" and the rest are logged
// as bullets.
inline E fire(PatternPtr p = Utility::NULL_PATTERN, bool bind = false, const std::string& category = "default") {
  auto f = std::make_shared<Fire>(p, bind, false, category);
  setParent(*p, *f);
  return f;
}
// TestActor::triggerEvent logs the name and arguments with spaces between them, as in "event hit 1
// 2".
inline E event(const std::string& name, std::vector<std::string> args = {}) {
  return std::make_shared<TriggerEvent>(name, std::move(args));
}
inline E command(const std::string& text) { return std::make_shared<SendCommand>(text); }
inline E vanish() { return std::make_shared<Vanish>(); }

// IfBranch takes an expression and a command by pointer, and null marks the kind not used: here
// the expression, in ifExpr the command. Both branches are linked, even when the second is the
// shared element that does nothing.
inline E ifCommand(const std::string& cmd, E then, E otherwise = Utility::NULL_ELEMENT) {
  auto b = std::make_shared<IfBranch>(nullptr, &cmd, then, otherwise);
  setParent(*then, *b);
  setParent(*otherwise, *b);
  return b;
}
// The condition goes in as text, not as an expression made by expr().
inline E ifExpr(const std::string& text, E then, E otherwise = Utility::NULL_ELEMENT) {
  auto b = std::make_shared<IfBranch>(&text, nullptr, then, otherwise);
  setParent(*then, *b);
  setParent(*otherwise, *b);
  return b;
}

inline E variable(const std::string& name, Operation op, NumericalExpressionPtr v, bool force = false) {
  return std::make_shared<Variable>(name, op, std::move(v), force);
}

// The concrete class is the factory's choice, here and in angle, rate and vec, so callers should
// rely on no more than an ElementPtr.
inline E length(ElementName name, Operation op, NumericalExpressionPtr v, int frames = 0) {
  return createLengthElement(name, op, std::move(v), frames);
}
inline E angle(ElementName name, Operation op, NumericalExpressionPtr v, int frames = 0) {
  return createAngleElement(name, op, std::move(v), frames);
}
inline E rate(ElementName name, Operation op, NumericalExpressionPtr v, int frames = 0) {
  return createAngularVelocityElement(name, op, std::move(v), frames);
}

// The expression takes over the vector for good, so it is made on the heap and not borrowed with
// Vector::take, which would call for a release.
inline VectorExpressionPtr cartesian(double x, double y) {
  auto v = std::make_unique<Vector>();
  v->setCartesian(x, y);
  return std::make_shared<ConstantVectorExpression>(std::move(v));
}
// The angle is in pattern degrees, converted because setPolar is given radians.
inline VectorExpressionPtr polar(double length, double degrees) {
  auto v = std::make_unique<Vector>();
  v->setPolar(length, patternToRadians(degrees));
  return std::make_shared<ConstantVectorExpression>(std::move(v));
}

// Without a ref the factory is told that none was given, which is not the same as naming one.
inline E vec(ElementName name, Operation op, VectorExpressionPtr v, int frames = 0,
             std::optional<Reference> ref = std::nullopt) {
  return createVectorElement(name, op, std::move(v), frames, ref);
}

}  // namespace bloc::testing::trees
