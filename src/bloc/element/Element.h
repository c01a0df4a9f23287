#pragma once
// The element protocol: every executable node of a pattern tree and every
// pattern root. Trees are built once and shared by every actor that runs them;
// elements keep no per-actor data, everything that changes while a pattern
// runs lives in the running actor's StateManager under the element's key.
//
// Frames held up, and the frames an actor counts without walking its tree.
// Every run of an element goes through Element::run (and restart), which
// notes for the actor what held the frame up when the element did not finish:
//  - an element that did not finish while nothing under it did holds the
//    frame by itself (a wait, a change over frames, a loop out of passes);
//  - an element that did not finish because something under it did passes
//    that hold on when its kind relays holds (the constructor says so: lists,
//    wrappers, branches, pattern roots, whose frame while a child holds is
//    only that child's run); any other kind makes the frame one that must be
//    walked again.
// A wait that holds offers its count record (Actor::offerIdleCount). When a
// walk of the root's tree ends with exactly one element holding the frame by
// itself, reached only through relaying elements, and that element offered
// its record, the following frames up to one short of the wait's limit would
// only count that record: the actor counts them without walking the tree
// (ActorCore::stepPattern) and gives the count to the record before anything
// else reads it. A kind that holds frames and knows none of this is never
// counted so: it offers nothing, or relays nothing.

#include <cstdint>
#include <memory>
#include <string>

#include "bloc/element/ElementName.h"

namespace bloc {

class Actor;
class StateManager;
class Pattern;

namespace state {
class VariableState;
class VariableValue;
}  // namespace state

// Draws the next value of the one process-wide key counter shared by
// elements, pattern roots and variable names.
int32_t nextItemKey();

namespace element {

class Shot;

// The interned name of a pattern variable.
class VariableName {
 public:
  explicit VariableName(std::string text) : key(nextItemKey()), nameText(std::move(text)) {}
  const int32_t key;
  const std::string nameText;
  const std::string& toString() const { return nameText; }
};

class Element {
 public:
  virtual ~Element() = default;
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  const int32_t key;
  // What directly holds this element; the null element at the top of a chain.
  // A back link: it keeps nothing alive.
  Element* parentElement;

  // Runs for the actor for the current frame; true when finished. Notes what
  // held the frame up (see the top of this header).
  inline bool run(Actor& actor);
  // Creates the records that must exist before the first run.
  virtual void prepareState(StateManager& stateManager) = 0;
  // Brings the element's own records back to a fresh start.
  virtual void resetState(Actor& actor) = 0;
  // True when resetState does nothing whatever the actor (see Instant):
  // lists leave such children out when they reset.
  virtual bool resetsNothing() const { return false; }
  // Resets, then runs: what a loop does to its body for each new pass.
  inline bool restart(Actor& actor);
  // True for kinds whose frame, while something under them holds it up, is
  // only that child's run (see the top of this header).
  bool relaysHolds() const { return _relaysHolds; }
  virtual bool containsWait() const = 0;
  // True when running it may bind the expression variable `shot` to another
  // gun: it holds a shot element.
  virtual bool mayBindShot() const { return false; }
  // The nearest enclosing record (starting at the parent) that holds the variable.
  state::VariableState* searchVariableState(StateManager& stateManager, const VariableName& name) const;
  virtual void setLocalShotElement(Shot& shot) = 0;
  // The shot element whose gun this element uses.
  virtual Shot& getShotElement(Actor& actor) = 0;
  virtual std::string toString() const;

 protected:
  explicit Element(bool relaysHolds = false);
  // What run and restart do, for the element's kind.
  virtual bool runFrame(Actor& actor) = 0;
  virtual bool restartFrame(Actor& actor) {
    resetState(actor);
    return runFrame(actor);
  }
  // The actor's records, as a run or a reset reads them: the actor has given
  // the frames it counted without walking the tree to their record before
  // the walk (outside a walk, ActorCore::records is the road).
  static StateManager& recordsOf(Actor& actor);
  // Clears the back link of a child that still points here: a child can
  // outlive its holder (the parser's dictionary keeps named patterns that
  // were built inside other trees).
  void releaseChild(Element& child) const {
    if (child.parentElement == this) child.parentElement = nullptr;
  }

 private:
  const bool _relaysHolds;
};

using ElementPtr = std::shared_ptr<Element>;

class DefaultElement : public Element {
 public:
  Shot* belongingShotElement;
  bool localShot = false;

  void prepareState(StateManager& stateManager) override {}
  void resetState(Actor& actor) override {}
  bool containsWait() const override { return false; }
  void setLocalShotElement(Shot& shot) override;
  Shot& getShotElement(Actor& actor) final;

  // The value record of a variable visible from this element; raises
  // "[BLOC] Warning: No such variable: <name>" when none encloses it.
  state::VariableValue& getVariableValue(Actor& actor, const VariableName& name) const;

 protected:
  explicit DefaultElement(bool relaysHolds = false);
  bool runFrame(Actor&) override { return true; }
};

// The base of elements that hold one pattern.
class WrapperElement : public DefaultElement {
 public:
  WrapperElement(ElementName elementName, std::shared_ptr<Pattern> pattern);
  ~WrapperElement() override;
  void prepareState(StateManager& stateManager) override;
  bool containsWait() const override;
  bool mayBindShot() const override;
  void setLocalShotElement(Shot& shot) override;

  ElementName elementName() const { return _elementName; }
  Pattern& pattern() const { return *_pattern; }
  const std::shared_ptr<Pattern>& patternPtr() const { return _pattern; }

 protected:
  // Gives the element another pattern.
  void replacePattern(std::shared_ptr<Pattern> pattern);

  ElementName _elementName;
  std::shared_ptr<Pattern> _pattern;
  // What running or resetting the pattern runs or resets: the top element of
  // a pattern that only hands those on to it, else the pattern itself.
  Element* _body;
};

// An element that finishes in the frame it runs and keeps no record: its
// reset does nothing, and says so.
template <typename Base>
class Instant : public Base {
 public:
  using Base::Base;
  void resetState(Actor&) final {}
  bool resetsNothing() const final { return true; }
};

class NullElement final : public DefaultElement {
 public:
  NullElement() = default;
  std::string toString() const override { return "null element"; }
};

}  // namespace element

// A runnable pattern root; stands wherever an element is expected.
class Pattern : public element::Element {
 public:
  element::Shot& getShotElement(Actor& actor) override;

 protected:
  using Element::Element;
};

using PatternPtr = std::shared_ptr<Pattern>;

class AbstractPattern : public Pattern {
 public:
  explicit AbstractPattern(std::string name, bool relaysHolds = false) : Pattern(relaysHolds), name(std::move(name)) {}
  const std::string name;

  void prepareState(StateManager& stateManager) override {}
  void resetState(Actor& actor) override {}
  bool containsWait() const override { return false; }
  void setLocalShotElement(element::Shot& shot) override {}
  std::string toString() const override { return name; }

 protected:
  bool runFrame(Actor&) override { return true; }
};

class NonNullPattern : public AbstractPattern {
 public:
  NonNullPattern(std::string name, element::ElementPtr topElement);
  ~NonNullPattern() override { releaseChild(*_topElement); }
  void prepareState(StateManager& stateManager) override { _topElement->prepareState(stateManager); }
  void resetState(Actor& actor) override { _topElement->resetState(actor); }
  bool containsWait() const override { return _topElement->containsWait(); }
  bool mayBindShot() const override { return _topElement->mayBindShot(); }
  void setLocalShotElement(element::Shot& shot) override { _topElement->setLocalShotElement(shot); }
  element::Element& topElement() const { return *_topElement; }

 protected:
  bool runFrame(Actor& actor) override;

  element::ElementPtr _topElement;
};

class NamedPattern final : public NonNullPattern {
 public:
  NamedPattern(std::string name, element::ElementPtr topElement)
      : NonNullPattern(std::move(name), std::move(topElement)) {}
};

class AnonymousPattern final : public NonNullPattern {
 public:
  explicit AnonymousPattern(element::ElementPtr topElement)
      : NonNullPattern("anonymous pattern", std::move(topElement)) {}
};

class NullPattern final : public AbstractPattern {
 public:
  NullPattern() : AbstractPattern("null pattern") {}
};

}  // namespace bloc
