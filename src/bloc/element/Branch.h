#pragma once
// Branch elements: choose, once per entry, between two sub-patterns.

#include <memory>
#include <optional>
#include <string>

#include "bloc/element/Element.h"

namespace bloc::state {
class ConditionalBranchState;
}

namespace minscript {
struct Expr;
}

namespace bloc::element {

class ConditionalBranch : public DefaultElement {
 public:
  ConditionalBranch(ElementPtr thenElement, ElementPtr elseElement)
      : _then(std::move(thenElement)), _else(std::move(elseElement)) {}

  bool run(Actor& actor) override;
  void prepareState(StateManager& stateManager) override;
  void resetState(Actor& actor) override;
  bool containsWait() const override;
  void setLocalShotElement(Shot& shot) override;
  // Makes the choice, records it and returns the chosen branch.
  virtual Element& setActiveBranch(Actor& actor, state::ConditionalBranchState& state);

  Element& thenElement() const { return *_then; }
  Element& elseElement() const { return *_else; }

 protected:
  const ElementPtr _then;
  const ElementPtr _else;
};

}  // namespace bloc::element
