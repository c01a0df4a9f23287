#pragma once
// Branch elements: choose, once per entry, between two sub-patterns.

#include <memory>
#include <optional>
#include <string>

#include "bloc/element/Element.h"

namespace bloc::state {
class ConditionalBranchState;
}

#include "minscript/Ast.h"

namespace minscript {
class Parser;
}

namespace bloc::element {

class ConditionalBranch : public DefaultElement {
 public:
  ConditionalBranch(ElementPtr thenElement, ElementPtr elseElement)
      : DefaultElement(true), _then(std::move(thenElement)), _else(std::move(elseElement)) {}
  ~ConditionalBranch() override {
    releaseChild(*_then);
    releaseChild(*_else);
  }

  void prepareState(StateManager& stateManager) override;
  void resetState(Actor& actor) override;
  bool containsWait() const override;
  bool mayBindShot() const override { return _then->mayBindShot() || _else->mayBindShot(); }
  void setLocalShotElement(Shot& shot) override;
  // Makes the choice, records it and returns the chosen branch.
  virtual Element& setActiveBranch(Actor& actor, state::ConditionalBranchState& state);

  Element& thenElement() const { return *_then; }
  Element& elseElement() const { return *_else; }

 protected:
  bool runFrame(Actor& actor) override;

  const ElementPtr _then;
  const ElementPtr _else;
};

// The `if` keyword: the then branch when the expression holds or the actor
// received the command in this frame, the else branch otherwise.
class IfBranch final : public ConditionalBranch {
 public:
  // A null expression or command is absent; an empty text is tested as given.
  IfBranch(const std::string* expression, const std::string* command, ElementPtr thenElement, ElementPtr elseElement);
  Element& setActiveBranch(Actor& actor, state::ConditionalBranchState& state) override;

  bool hasExpression() const { return _hasExpression; }
  bool hasCommand() const { return _hasCommand; }
  const std::string& expressionText() const { return _expression; }
  const std::string& commandText() const { return _commandText; }

 private:
  static minscript::Parser& parser();

  std::string _expression;
  minscript::ExprPtr _parsedExpression;
  std::string _commandText;
  bool _hasExpression;
  bool _hasCommand;
};

}  // namespace bloc::element
