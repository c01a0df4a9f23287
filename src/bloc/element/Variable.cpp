/*
 * Declares, changes and publishes the named numbers of an actor. prepareState makes the record
 * under the parent element; a run then looks the record up, applies the operator chosen at
 * construction and copies the result to the interpreter. Names are interned, so elements with
 * equal text share one VariableName.
 */
#include "bloc/element/Variable.h"

#include <memory>
#include <stdexcept>

#include "bloc/Actor.h"
#include "bloc/StateManager.h"
#include "minscript/Interp.h"

namespace bloc::element {

void SetVariableOperator::operate(state::VariableValue& v, double value) const { v.value = value; }
void AddVariableOperator::operate(state::VariableValue& v, double value) const { v.value = value + v.value; }
void SubtractVariableOperator::operate(state::VariableValue& v, double value) const { v.value = v.value - value; }

const SetVariableOperator VariableOperators::setVariable{};
const AddVariableOperator VariableOperators::addVariable{};
const SubtractVariableOperator VariableOperators::subtractVariable{};

const VariableOperator& VariableOperators::getVariableOperator(Operation operation) {
  switch (operation) {
    case Operation::set_operation: return setVariable;
    case Operation::add_operation: return addVariable;
    case Operation::subtract_operation: return subtractVariable;
  }
  return setVariable;
}

// The map is never deleted and holds its names through unique_ptr, so a returned reference stays
// valid when the map grows and until the program ends.
const VariableName& Variable::internName(const std::string& text) {
  static auto* nameMap = new std::unordered_map<std::string, std::unique_ptr<VariableName>>();
  auto it = nameMap->find(text);
  if (it == nameMap->end()) it = nameMap->emplace(text, std::make_unique<VariableName>(text)).first;
  return *it->second;
}

Variable::Variable(const std::string& name, Operation operation, NumericalExpressionPtr operandValueExpression,
                   bool forceDeclaration)
    : name(internName(name)),
      operandValueExpression(std::move(operandValueExpression)),
      op(VariableOperators::getVariableOperator(operation)),
      forceDeclaration(forceDeclaration),
      _symbol(minscript::Symbol::intern(name)) {}

void Variable::prepareState(StateManager& stateManager) {
  if (parentElement == nullptr || parentElement == Utility::NULL_ELEMENT.get()) return;
  // Without forceDeclaration, a variable the search already finds is reused. With it, the parent
  // gets a record of its own, and a second one of the same name under that parent throws.
  if (!forceDeclaration && searchVariableState(stateManager, name)) return;
  state::VariableState& state = stateManager.getOrCreateVariableState(*parentElement);
  // Check before taking a record, so a refused declaration leaks nothing.
  if (state.variableMap.contains(name.key))
    throw std::runtime_error("[BLOC] Warning: <variable> element: Cannot declare duplicated variable.");
  state.variableMap.insert(name.key, state::VariableValue::pool().get());
}

bool Variable::runFrame(Actor& actor) {
  state::VariableValue& vv = getVariableValue(actor, name);
  minscript::Interp& interp = actor.expressionInterpreter();
  // The operand is evaluated before the interpreter gets the new value, so an expression that
  // names this variable does not see the change made here. Adding 2 to a stored 3 puts 5 in the
  // record, then in the interpreter.
  op.operate(vv, operandValueExpression->toValue(interp));
  interp.variables.set(_symbol, value::Value::rawFloat(vv.value));
  return true;
}

}  // namespace bloc::element
