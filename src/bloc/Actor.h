#pragma once
// What the pattern runtime requires of an actor. Any object that offers these
// operations can run patterns; the game's implementation is ActorAdapter.

#include <cstdint>
#include <string>
#include <vector>

#include "bloc/element/Element.h"
#include "value/Value.h"

namespace minscript {
class Interp;
}

namespace bloc {

class Command;
class Gun;
class StateManager;
class Vector;

namespace state {
class CountState;
class State;
}  // namespace state

class FrameChange;

namespace element {
class GlobalShot;
class Shot;
}  // namespace element

// What the runtime reaches through an actor without a virtual call: the
// actor's records, expression interpreter and root shot element (the same
// objects for the actor's whole life), and what held its root pattern up in
// the walk being run (see the top of element/Element.h). An implementation
// keeps these beside the objects themselves, so that the actor holds one
// pointer for all of them and a step with little to do reads fewer of the
// actor's bytes.
struct ActorLinks {
  // The vectors the actor's get_velocity and get_position give, noted when
  // first asked for through velocityVector and positionVector.
  Vector* velocity = nullptr;
  Vector* position = nullptr;
  // The change over frames that held the frame in the walk being run and
  // offered itself, and its steps, copied when offered: a frame counted
  // without a walk makes them (FrameChange), reading these and the vectors
  // above, which lie together at the links' start.
  FrameChange* idleChange = nullptr;
  static constexpr std::size_t kMaxIdleSteps = 4;
  double idleSteps[kMaxIdleSteps] = {};
  // The count record a wait or a change over frames that held the frame
  // offered in the walk being run (the last one offered).
  state::CountState* idleCount = nullptr;
  StateManager* states = nullptr;
  minscript::Interp* interpreter = nullptr;
  element::GlobalShot* globalShot = nullptr;
};

// Marks the objects that may be bound to the expression variable `this`.
class ActorAccessor {
 public:
  virtual ~ActorAccessor() = default;
};

// The null accessor: each of its eleven number properties reads the integer 0.
class NullActorAccessor final : public value::HostObject, public ActorAccessor {
 public:
  value::Value getProperty(std::string_view name) override;
  bool setProperty(std::string_view, const value::Value&) override { return false; }
  std::string toText() const override { return "NullActorAccessor"; }
};

class Actor {
 public:
  virtual ~Actor() = default;

  // An actor's passes through the bodies of loops and endless elements in one
  // frame; past this many the rest waits for the next frame, so that no
  // pattern can take one frame without end.
  static constexpr int MAX_PASSES_PER_FRAME = 1000;

  // A wait that holds the frame offers its count record: if it alone holds
  // the root pattern up, the frames that would only count the record may be
  // counted without walking the tree (see the top of element/Element.h).
  // A wait offers only when it holds by itself, so when one element alone
  // held the walk and a record was offered, the record is that element's.
  void offerIdleCount(state::CountState& count) {
    _links->idleCount = &count;
    _links->idleChange = nullptr;
  }
  // A change over frames that holds the frame offers its count record with
  // itself and its steps (n of them, copied): the frames counted without a
  // walk each make the steps through it (FrameChange).
  void offerIdleChange(state::CountState& count, FrameChange& change, const double* steps, std::size_t n) {
    _links->idleCount = &count;
    _links->idleChange = &change;
    for (std::size_t i = 0; i < n; ++i) _links->idleSteps[i] = steps[i];
  }

  // Turn rates in radians per frame: one-element cells owned by the actor,
  // written by elements and applied by the actor every step.
  virtual double& get_directionAngularVelocity() = 0;
  virtual double& get_bearingAngularVelocity() = 0;
  // The actor's own live vectors, never copies.
  virtual Vector& get_velocity() = 0;
  virtual Vector& get_position() = 0;
  // The same vectors without a virtual call, for the runtime's frequent uses.
  Vector& velocityVector() {
    Vector* v = _links->velocity;
    return v ? *v : noteVelocity();
  }
  Vector& positionVector() {
    Vector* v = _links->position;
    return v ? *v : notePosition();
  }
  // The actor's expression interpreter: the same object for the actor's whole
  // life (as are its records, which elements reach through
  // Element::recordsOf, and its root shot element below), read on every
  // element's run without a virtual call.
  minscript::Interp& expressionInterpreter() { return *_links->interpreter; }
  virtual void fire(element::Shot& shot, const PatternPtr& pattern, bool bind, bool hide,
                    const std::string& category) = 0;
  virtual void vanish() = 0;
  virtual bool hasGun(const element::Shot& shot) = 0;
  virtual Gun* getGun(const element::Shot& shot) = 0;
  virtual void addGun(const element::Shot& shot, Vector& position, Vector& velocity) = 0;
  virtual void removeGun(const element::Shot& shot) = 0;
  virtual void updateInterpreter(element::Element& element) = 0;
  virtual void sendCommand(const Command& command) = 0;
  virtual bool hasReceivedCommand(const std::string& commandText) = 0;
  virtual void addSubThreadPattern(const PatternPtr& pattern) = 0;
  virtual void triggerEvent(const std::string& eventName, const std::vector<std::string>& arguments) = 0;

  // Read by the runtime, never written by it.
  virtual Actor& target() = 0;
  element::GlobalShot& globalElement() { return *_links->globalShot; }

 protected:
  // The links must outlive the actor.
  explicit Actor(ActorLinks& links) : _links(&links) {}

  // Starts noting what holds the root pattern up, for a walk of its tree.
  void beginWalk() {
    _holds = 0;
    _links->idleCount = nullptr;
    _links->idleChange = nullptr;
  }
  // After the walk: the record that the following frames would only count,
  // when one wait alone held the root up and offered it; else null.
  state::CountState* idleCountAfterWalk() const { return _holds == 1 ? _links->idleCount : nullptr; }

  ActorLinks* _links;

 private:
  friend class element::Element;

  // Asks for the vector and notes it in the links.
  Vector& noteVelocity();
  Vector& notePosition();

  // What Element::run notes when the element did not finish; `before` is the
  // count of holds when it started.
  void noteHold(const element::Element& element, std::uint8_t before) {
    if (_holds == before) {
      // Nothing under it held: it holds by itself.
      if (_holds < kManyHolds) ++_holds;
    } else if (!element.relaysHolds()) {
      _holds = kManyHolds;
    }
  }
  static constexpr std::uint8_t kManyHolds = 2;

  // The small members last, so that they and the first small members of a
  // subclass share one eight-byte word.
 public:
  // The loop passes taken in the frame being run; the actor's step starts it at 0.
  int loopPassesThisFrame = 0;

 protected:
  // Elements that held the walk being run up by themselves (kManyHolds: more
  // than one, or one that something else than a relay passed on).
  std::uint8_t _holds = 0;
};

// An element whose frames, while it holds the root up by itself, only step a
// change of the actor (a change over frames): what it does in such a frame
// without its run, given the steps it offered (Actor::offerIdleChange). Its
// count is counted as a wait's is.
class FrameChange {
 public:
  virtual void changeWithoutRun(Actor& actor, const double* steps) = 0;

  // Which of the actor's own vectors the change only lengthens by its first
  // offered step and turns by its second, in each frame without its run (the
  // commonest motion of bullets): the actor then makes the two steps itself,
  // at once (Vector::addPolar), without calling changeWithoutRun.
  enum class Polar : std::uint8_t { none, velocity, position };
  Polar polar() const { return _polar; }

 protected:
  ~FrameChange() = default;
  Polar _polar = Polar::none;
};

namespace element {

inline bool Element::run(Actor& actor) {
  const std::uint8_t before = actor._holds;
  if (runFrame(actor)) return true;
  actor.noteHold(*this, before);
  return false;
}

inline StateManager& Element::recordsOf(Actor& actor) { return *actor._links->states; }

inline bool Element::restart(Actor& actor) {
  const std::uint8_t before = actor._holds;
  if (restartFrame(actor)) return true;
  actor.noteHold(*this, before);
  return false;
}

}  // namespace element

// The gun that elements of the given shot element work on: its own gun, or,
// for a pattern that outlived it (started by an async element), the actor's
// root gun; null when the actor holds neither.
Gun* gunFor(Actor& actor, element::Shot& shot);

}  // namespace bloc
