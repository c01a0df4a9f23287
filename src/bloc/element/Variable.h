#pragma once
// The `variable` keyword: a named number of the actor that its pattern sets,
// increases or decreases and that its expressions read by name.

#include <string>
#include <unordered_map>

#include "bloc/Expression.h"
#include "bloc/element/Element.h"
#include "bloc/element/Operand.h"
#include "minscript/Symbol.h"

namespace bloc::state {
class VariableValue;
}

namespace bloc::element {

class VariableOperator {
 public:
  virtual ~VariableOperator() = default;
  virtual void operate(state::VariableValue& variableValue, double value) const {}
};
class SetVariableOperator final : public VariableOperator {
 public:
  void operate(state::VariableValue& variableValue, double value) const override;
};
class AddVariableOperator final : public VariableOperator {
 public:
  void operate(state::VariableValue& variableValue, double value) const override;
};
class SubtractVariableOperator final : public VariableOperator {
 public:
  void operate(state::VariableValue& variableValue, double value) const override;
};

struct VariableOperators {
  static const SetVariableOperator setVariable;
  static const AddVariableOperator addVariable;
  static const SubtractVariableOperator subtractVariable;
  static const VariableOperator& getVariableOperator(Operation operation);
};

class Variable final : public Instant<DefaultElement> {
 public:
  Variable(const std::string& name, Operation operation, NumericalExpressionPtr operandValueExpression,
           bool forceDeclaration);

  const VariableName& name;
  const NumericalExpressionPtr operandValueExpression;
  const VariableOperator& op;
  const bool forceDeclaration;

  bool runFrame(Actor& actor) override;
  void prepareState(StateManager& stateManager) override;

  // The one name object per text, shared by every variable element.
  static const VariableName& internName(const std::string& text);

 private:
  minscript::Symbol _symbol;  // the interpreter's name for the variable
};

}  // namespace bloc::element
