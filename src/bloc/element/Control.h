#pragma once
// Elements that shape a pattern in time: wait, sequence, parallel, loop,
// endless and async.

#include <vector>

#include "bloc/Expression.h"
#include "bloc/element/Element.h"

namespace bloc::state {
class CountState;
}

namespace bloc::element {

class Wait final : public DefaultElement {
 public:
  explicit Wait(NumericalExpressionPtr countExpression);
  const NumericalExpressionPtr countExpression;

  void resetState(Actor& actor) override;
  bool containsWait() const override { return true; }

 protected:
  bool runFrame(Actor& actor) override;

 private:
  // The count's limit for a constant count expression, the same at every
  // start; 0 for another.
  const int _constantLimit;
  // The count expression is a constant: the limit is the same at every start.
  const bool _constantCount;
  // The first run after a start with another count expression.
  bool runWithLimit(Actor& actor);
};

class List : public DefaultElement {
 public:
  const std::vector<ElementPtr> elements;

  void prepareState(StateManager& stateManager) override;
  bool containsWait() const override;
  bool mayBindShot() const override;
  void setLocalShotElement(Shot& shot) override;
  // Resets the children, in order, but those whose reset does nothing.
  void resetChildrenState(Actor& actor) {
    for (Element* child : _resettable) child->resetState(actor);
  }

 protected:
  explicit List(std::vector<ElementPtr> elements);
  ~List() override {
    for (const ElementPtr& child : elements) releaseChild(*child);
  }

 private:
  std::vector<Element*> _resettable;
};

class Sequence final : public List {
 public:
  explicit Sequence(std::vector<ElementPtr> elements) : List(std::move(elements)) {}
  void prepareState(StateManager& stateManager) override;
  void resetState(Actor& actor) override;

 protected:
  bool runFrame(Actor& actor) override;
  // Looks its record up once for both.
  bool restartFrame(Actor& actor) override;

 private:
  bool runOn(Actor& actor, state::CountState& state);
};

class Parallel final : public List {
 public:
  explicit Parallel(std::vector<ElementPtr> elements);
  void prepareState(StateManager& stateManager) override;
  void resetState(Actor& actor) override;

 protected:
  bool runFrame(Actor& actor) override;

 private:
  // Each child sees `shot` bound to the parallel's gun: it is bound again
  // before a child only when one run before it may have bound it elsewhere.
  std::vector<char> _childMayBindShot;
};

class Loop final : public WrapperElement {
 public:
  Loop(PatternPtr pattern, NumericalExpressionPtr countExpression)
      : WrapperElement(ElementName::loop_element, std::move(pattern)), countExpression(std::move(countExpression)) {}
  const NumericalExpressionPtr countExpression;

  void resetState(Actor& actor) override;

 protected:
  bool runFrame(Actor& actor) override;
};

class Endless final : public WrapperElement {
 public:
  // Passes that finish within the frame they start in are allowed
  // Actor::MAX_PASSES_PER_FRAME times per frame; then the element yields
  // until the next frame.
  explicit Endless(PatternPtr pattern) : WrapperElement(ElementName::endless_element, std::move(pattern)) {}

 protected:
  bool runFrame(Actor& actor) override;
};

class Async final : public WrapperElement {
 public:
  explicit Async(PatternPtr pattern) : WrapperElement(ElementName::async_element, std::move(pattern)) {}
  // Its pattern runs apart, after the tree.
  bool mayBindShot() const override { return false; }

 protected:
  bool runFrame(Actor& actor) override;
};

}  // namespace bloc::element
