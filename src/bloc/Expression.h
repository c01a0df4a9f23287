#pragma once
// Numbers and vectors of a pattern tree, evaluated per actor. Constant texts
// are folded when the tree is built; other texts keep their parsed tree and run
// on the asking actor's interpreter each time.

#include <memory>

#include "bloc/BlocMath.h"
#include "bloc/DirectExpression.h"
#include "bloc/Utility.h"
#include "bloc/Vector.h"
#include "minscript/Ast.h"
#include "minscript/Interp.h"

namespace bloc {

class NumericalExpression {
 public:
  virtual ~NumericalExpression() = default;
  virtual double toValue(minscript::Interp& interp) = 0;
  // The same on an actor's interpreter (Actor::expressionInterpreter), which
  // a prepared form may know to apply without reading it.
  virtual double toActorValue(minscript::Interp& interp) { return toValue(interp); }
  // True when the value never depends on the interpreter.
  virtual bool isConstant() const { return false; }
  // The same as toValue; a constant is read without a virtual call.
  double evaluate(minscript::Interp& interp) { return _constant ? _constantValue : toValue(interp); }
  // True for an expression whose every evaluation gives constantValue().
  bool hasConstantValue() const { return _constant; }
  double constantValue() const { return _constantValue; }

 protected:
  // Set by a constant expression: the value every evaluation gives.
  bool _constant = false;
  double _constantValue = 0;
};

// The vector given back belongs to the expression: read it, or hand it to
// set/add/subtract of another vector, before the same expression is evaluated
// again. Never keep it, change it or make it relative.
class VectorExpression {
 public:
  virtual ~VectorExpression() = default;
  virtual Vector& toValue(minscript::Interp& interp) = 0;
};

using NumericalExpressionPtr = std::shared_ptr<NumericalExpression>;
using VectorExpressionPtr = std::shared_ptr<VectorExpression>;

class ConstantExpression final : public NumericalExpression {
 public:
  explicit ConstantExpression(double value) : _value(value) {
    _constant = true;
    _constantValue = value;
  }
  double toValue(minscript::Interp&) override { return _value; }
  bool isConstant() const override { return true; }
  double value() const { return _value; }

 private:
  double _value;
};

// A text that needs an actor: its parsed tree, run on the asking actor's
// interpreter at every evaluation; a tree of numbers, operators and `math`
// alone takes its prepared direct form instead.
class PolinomialExpression final : public NumericalExpression {
 public:
  explicit PolinomialExpression(minscript::ExprPtr expression)
      : _expression(std::move(expression)), _direct(DirectExpression::prepare(*_expression)) {}
  double toValue(minscript::Interp& interp) override {
    if (_direct && DirectExpression::appliesTo(interp)) return directValue();
    return toNumber(interp.execute(*_expression));
  }
  double toActorValue(minscript::Interp& interp) override {
    if (_direct && (DirectExpression::appliesToActors() || DirectExpression::appliesTo(interp))) return directValue();
    return toNumber(interp.execute(*_expression));
  }
  const minscript::Expr& expression() const { return *_expression; }

 private:
  double directValue() const {
    return _direct->givesNumber() ? _direct->evaluateNumber() : toNumber(_direct->evaluate());
  }

  minscript::ExprPtr _expression;
  std::unique_ptr<const DirectExpression> _direct;
};

class ConstantVectorExpression final : public VectorExpression {
 public:
  // Takes ownership of the vector; every evaluation gives that same vector.
  explicit ConstantVectorExpression(std::unique_ptr<Vector> value) : _value(std::move(value)) {}
  Vector& toValue(minscript::Interp&) override { return *_value; }

 private:
  std::unique_ptr<Vector> _value;
};

// Length and angle (pattern degrees); the length is evaluated first.
class PolarPolinomialVectorExpression final : public VectorExpression {
 public:
  PolarPolinomialVectorExpression(NumericalExpressionPtr lengthExpression, NumericalExpressionPtr angleExpression)
      : _lengthExpression(std::move(lengthExpression)), _angleExpression(std::move(angleExpression)) {}
  Vector& toValue(minscript::Interp& interp) override {
    double length = _lengthExpression->toValue(interp);
    double angle = _angleExpression->toValue(interp);
    _resultVector.setPolar(length, patternToRadians(angle));
    return _resultVector;
  }

 private:
  NumericalExpressionPtr _lengthExpression;
  NumericalExpressionPtr _angleExpression;
  Vector _resultVector;
};

class CartesianPolinomialVectorExpression final : public VectorExpression {
 public:
  CartesianPolinomialVectorExpression(NumericalExpressionPtr xExpression, NumericalExpressionPtr yExpression)
      : _xExpression(std::move(xExpression)), _yExpression(std::move(yExpression)) {}
  Vector& toValue(minscript::Interp& interp) override {
    double x = _xExpression->toValue(interp);
    double y = _yExpression->toValue(interp);
    _resultVector.setCartesian(x, y);
    return _resultVector;
  }

 private:
  NumericalExpressionPtr _xExpression;
  NumericalExpressionPtr _yExpression;
  Vector _resultVector;
};

}  // namespace bloc
