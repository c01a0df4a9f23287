#include "bloc/element/Branch.h"

#include "bloc/Actor.h"
#include "bloc/StateManager.h"

namespace bloc::element {

bool ConditionalBranch::run(Actor& actor) {
  state::ConditionalBranchState& state = actor.getStateManager().getBranchState(*this);
  Element& branch = state.activeBranch ? *state.activeBranch : setActiveBranch(actor, state);
  if (!branch.run(actor)) return false;
  _then->resetState(actor);
  _else->resetState(actor);
  return true;
}

void ConditionalBranch::prepareState(StateManager& stateManager) {
  stateManager.addBranchState(*this);
  _then->prepareState(stateManager);
  _else->prepareState(stateManager);
}

void ConditionalBranch::resetState(Actor& actor) {
  actor.getStateManager().getBranchState(*this).activeBranch = nullptr;
}

bool ConditionalBranch::containsWait() const { return _then->containsWait() && _else->containsWait(); }

void ConditionalBranch::setLocalShotElement(Shot& shot) {
  DefaultElement::setLocalShotElement(shot);
  _then->setLocalShotElement(shot);
  _else->setLocalShotElement(shot);
}

Element& ConditionalBranch::setActiveBranch(Actor&, state::ConditionalBranchState& state) {
  state.activeBranch = _then.get();
  return *_then;
}

}  // namespace bloc::element
