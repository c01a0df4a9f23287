/*
 * Runs one of two sub-patterns and remembers the choice in the actor's own record, so a branch
 * that lasts several frames goes on without being tested again. The first run asks
 * setActiveBranch, later runs follow the record, and resetState clears it for a new choice.
 * prepareState must have added the record before the first run.
 */
#include "bloc/element/Branch.h"

#include "bloc/Actor.h"
#include "bloc/BlocMath.h"
#include "bloc/StateManager.h"
#include "minscript/Interp.h"
#include "minscript/Parser.h"

namespace bloc::element {

bool ConditionalBranch::runFrame(Actor& actor) {
  state::ConditionalBranchState& state = recordsOf(actor).getBranchState(*this);
  Element& branch = state.activeBranch ? *state.activeBranch : setActiveBranch(actor, state);
  if (!branch.run(actor)) return false;
  // Both are reset, whichever ran, so that either can start afresh on the next entry. The recorded
  // choice stays until resetState.
  _then->resetState(actor);
  _else->resetState(actor);
  return true;
}

void ConditionalBranch::prepareState(StateManager& stateManager) {
  stateManager.addBranchState(*this);
  _then->prepareState(stateManager);
  _else->prepareState(stateManager);
}

void ConditionalBranch::resetState(Actor& actor) { recordsOf(actor).getBranchState(*this).activeBranch = nullptr; }

// Both sides must wait: if only the then branch does, choosing the else branch could finish
// without waiting, so the answer is false.
bool ConditionalBranch::containsWait() const { return _then->containsWait() && _else->containsWait(); }

void ConditionalBranch::setLocalShotElement(Shot& shot) {
  DefaultElement::setLocalShotElement(shot);
  _then->setLocalShotElement(shot);
  _else->setLocalShotElement(shot);
}

// The plain choice is the then branch; IfBranch overrides it with its tests.
Element& ConditionalBranch::setActiveBranch(Actor&, state::ConditionalBranchState& state) {
  state.activeBranch = _then.get();
  return *_then;
}

IfBranch::IfBranch(const std::string* expression, const std::string* command, ElementPtr thenElement,
                   ElementPtr elseElement)
    : ConditionalBranch(std::move(thenElement), std::move(elseElement)),
      _hasExpression(expression != nullptr),
      _hasCommand(command != nullptr) {
  if (expression) {
    _expression = *expression;
    // Parsed once here, so each choice only executes the finished tree.
    _parsedExpression = parser().parseString(_expression);
  }
  if (command) _commandText = *command;
}

minscript::Parser& IfBranch::parser() {
  static minscript::Parser* shared = new minscript::Parser();
  return *shared;
}

Element& IfBranch::setActiveBranch(Actor& actor, state::ConditionalBranchState& state) {
  // Both tests run when both are given, so an expression's side effects
  // (a random draw) happen on every choice.
  bool expressionHolds = _hasExpression && toTruth(actor.expressionInterpreter().execute(*_parsedExpression));
  bool commandHolds = _hasCommand && actor.hasReceivedCommand(_commandText);
  // Either test is enough: an expression giving 0 with its command received picks the then branch.
  // With neither given, both are false and the else branch runs.
  Element& branch = (expressionHolds || commandHolds) ? *_then : *_else;
  state.activeBranch = &branch;
  return branch;
}

}  // namespace bloc::element
