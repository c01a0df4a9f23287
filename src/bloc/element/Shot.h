#pragma once
// Shot elements: each one owns, per actor, a gun while its pattern runs.

#include "bloc/element/Element.h"

namespace bloc::element {

class Shot : public WrapperElement {
 public:
  const int32_t no;
  void resetState(Actor& actor) override {}
  bool mayBindShot() const override { return true; }

 protected:
  bool runFrame(Actor& actor) override;
  explicit Shot(std::shared_ptr<Pattern> pattern);
  // The run for an actor of type A (bloc/element/ShotRun.h): an actor type
  // whose gun operations are final is asked for them without virtual calls.
  template <typename A>
  bool shotRun(A& actor);

 public:
  // The part of the run after the gun is in place and `shot` bound to it:
  // the body, then, once it finished, its reset and the gun's removal.
  template <typename A>
  bool runBody(A& actor);
};

// An actor's root shot element; its gun is the actor's own gun.
class GlobalShot final : public Shot {
 public:
  GlobalShot();
  bool hasPattern = false;
  template <typename A>
  bool runFor(A& actor) {
    return hasPattern ? shotRun(actor) : true;
  }
  // Gives the root its pattern (the null pattern for none).
  void setPattern(std::shared_ptr<Pattern> pattern);

 protected:
  bool runFrame(Actor& actor) override { return runFor(actor); }
};

// The `shot` keyword: a firing point of its own for its body.
class LocalShot final : public Shot {
 public:
  explicit LocalShot(std::shared_ptr<Pattern> pattern);
  // A nested shot marks itself only and keeps its body for its own gun.
  void setLocalShotElement(Shot& shot) override { DefaultElement::setLocalShotElement(shot); }
};

class NullShot final : public Shot {
 public:
  NullShot();
  void prepareState(StateManager& stateManager) override {}

 protected:
  bool runFrame(Actor&) override { return true; }
};

}  // namespace bloc::element
