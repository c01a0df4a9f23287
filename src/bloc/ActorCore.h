#pragma once
// The pattern side of an actor, shared by every implementation of Actor: its
// state records, interpreter, root shot element, gun table, received commands,
// patterns started by async elements and turn rates, with the reset and the
// per-frame pattern step. Subclasses give the actor's position and velocity
// vectors, its target and what firing, vanishing, commands and events do.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bloc/Actor.h"
#include "bloc/Gun.h"
#include "bloc/IntMap.h"
#include "bloc/StateManager.h"
#include "bloc/StringSet.h"
#include "bloc/element/Shot.h"
#include "minscript/Interp.h"

namespace bloc {

class ActorCore : public Actor {
 public:
  ActorCore();
  ~ActorCore() override;

  // Final, so that the runtime's code made for this class (a shot element's
  // run) calls them directly.
  // A rate handed out may be set through it.
  double& get_directionAngularVelocity() final {
    _mayTurn = true;
    return store().directionAngularVelocity;
  }
  double& get_bearingAngularVelocity() final {
    _mayTurn = true;
    return store().bearingAngularVelocity;
  }
  bool hasGun(const element::Shot& shot) final { return store().guns.contains(shot.key); }
  // A gun handed out may have its turn rates set through it.
  Gun* getGun(const element::Shot& shot) final {
    Gun* gun = store().guns.find(shot.key);
    if (gun) _gunsMayTurn = true;
    return gun;
  }
  void addGun(const element::Shot& shot, Vector& position, Vector& velocity) final;
  void removeGun(const element::Shot& shot) final;
  void updateInterpreter(element::Element& element) final {
    Gun* gun = store().guns.find(element.getShotElement(*this).key);  // binding `shot` turns nothing
    if (gun && gun != store().shotGun) bindShot(gun);
  }
  bool hasReceivedCommand(const std::string& commandText) final;
  void addSubThreadPattern(const PatternPtr& pattern) final;

  // Adds a command text for the root's next run (a text received twice counts
  // once); after the root has finished, texts stay until the next reset.
  void receiveCommand(const std::string& commandText);
  // Gives the root its pattern and prepares the whole tree once. Reset first.
  void setBlocPattern(const PatternPtr& pattern);
  // Releases every record, gun, command and started pattern; the root gets
  // the null pattern and a fresh gun at the actor's position. The
  // interpreter's variables stay as they are.
  void resetPattern();
  // The actor's records as they stand: first the frames counted without
  // walking the tree go to their record (as before a walk).
  StateManager& records() {
    endIdle();
    return store().stateManager;
  }
  // How many records the actor holds (frames counted without a walk change none).
  std::size_t recordCount() const { return store().stateManager.recordCount(); }
  // The actor's own turn rates back to 0 (the game's actors do this when
  // their contents are reset; resetPattern leaves them).
  void stopTurning() {
    store().directionAngularVelocity = 0;
    store().bearingAngularVelocity = 0;
  }
  // One frame of patterns: the root (until it finished), then the patterns
  // started by async elements, then the turn rates of the actor and its guns.
  // A frame that would only count the one wait holding the root up counts it
  // without walking the tree (see the top of element/Element.h).
  void stepPattern() {
    // The commonest frame, inline: one counted without a walk, with nothing
    // else to do.
    if (!hasCompletedPattern && _idleFrames > 0 && !_gunsMayTurn && !_hasCommands && !_hasSubThreads && !_mayTurn) {
      loopPassesThisFrame = 0;
      countIdleFrame();
      return;
    }
    stepPatternFully();
  }
  // Makes the next step walk the tree, whatever it would count without: the
  // frames counted so far are given to the wait's record at once.
  void walkNextStep() { endIdle(); }

  std::size_t subThreadCount() const { return store().subThreads.size(); }
  std::size_t gunCount() const { return store().guns.size(); }
  // Guns held from the shared pool rather than the actor's own.
  std::size_t pooledGunCount() const {
    return gunCount() + store().detachedGuns.size() - (store().ownGunInUse ? 1 : 0);
  }
  std::span<const std::string> receivedCommands() const { return store().receivedCommands.keys(); }

  // Below this size (radians per frame) a turn rate turns nothing.
  static constexpr double MIN_TURN_RATE = 1e-7;

  // Actors, and the pattern stores they own, are made in slabs: actors made
  // one after another lie side by side, and so do their stores, so that a
  // frame over many actors reads memory in order. Subclasses inherit this.
  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;

  // What an actor holds for its patterns beyond what a frame reads when it
  // has little to do: records, root shot element, interpreter, guns, received
  // commands and patterns started by async elements.
  struct Store : ActorLinks {
    Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    // In the order a walk of the tree reads them, so that it reads few cache
    // lines, one after another: the root, the guns, the records (the count
    // records and their table first), the own gun, the interpreter.
    element::GlobalShot globalElement;
    // Nearly every actor has one or two guns: the first is the store's own,
    // further ones come from the pool.
    SmallIntMap<Gun, 2> guns;
    const Gun* shotGun = nullptr;
    StateManager stateManager;
    // The actor's turn rates (see get_directionAngularVelocity).
    double directionAngularVelocity = 0;
    double bearingAngularVelocity = 0;
    bool ownGunInUse = false;
    Gun ownGun;
    minscript::Interp interp;
    std::vector<PatternPtr> subThreads;
    StringSet receivedCommands;
    // Guns whose shot element finished while `shot` still reads them; they
    // go back to the pool as soon as `shot` is bound elsewhere.
    std::vector<Gun*> detachedGuns;

    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
  };

 protected:
  // Binds `this`. Called once by the subclass's constructor.
  void bindThis(const value::Value& accessor);

 private:
  // The store is what the actor's links point to.
  Store& store() const { return static_cast<Store&>(*_links); }
  // Binds `shot` to the gun.
  void bindShot(Gun* gun);
  void returnGun(Gun* gun);
  void releaseDetachedGuns(const Gun* keep);
  void runSubThreads();
  // The root shot element's run for this actor, as the element's own run
  // does it but with its gun looked up once.
  bool runRoot();
  // Writes the frames counted without walking the tree into the wait's record
  // and stops counting so.
  void endIdle();
  // A frame counted without walking the tree, with the steps of the change
  // that holds the root up, if one does.
  void countIdleFrame() {
    --_idleFrames;
    ++_idleCounted;
    if (!_idleChanges) return;
    if (_idlePolar) {
      Vector& vector = _idleOnPosition ? positionVector() : velocityVector();
      vector.addPolar(_links->idleSteps[0], _links->idleSteps[1]);
    } else {
      _links->idleChange->changeWithoutRun(*this, _links->idleSteps);
    }
  }
  // stepPattern's other frames.
  void stepPatternFully();
  // Before a walk of the tree that ends frames counted without one: what the
  // walk of the actor made two after this one is likely to read in its
  // store, towards the cache. An army steps its actors in the order they were
  // made, their stores lie side by side in that order, and actors started
  // together walk in the same frames; where the guess fails, the lines cost
  // memory traffic and nothing waits.
  void prefetchWalkAhead() const;

  // What a step reads every frame, right after Actor's own members; a
  // subclass's first members follow, so that a frame that does little
  // touches few cache lines.
 public:
  bool hasCompletedPattern = false;

 private:
  // False while no gun was handed out since the reset: fresh guns do not turn,
  // so the step need not look at them.
  bool _gunsMayTurn = false;
  // Commands were received, or patterns started by async elements wait to
  // run: the step looks into the store for them.
  bool _hasCommands : 1 = false;
  bool _hasSubThreads : 1 = false;
  // False while the actor's turn rates were not handed out since it was
  // made: they are still 0, and the step need not read them.
  bool _mayTurn : 1 = false;
  // The frames counted without a walk (_idleFrames) each make the steps of
  // the change over frames that holds the root up (the links' idleChange).
  bool _idleChanges : 1 = false;
  // The change lengthens and turns one of the actor's own vectors, the
  // position if _idleOnPosition, else the velocity (FrameChange::polar).
  bool _idlePolar : 1 = false;
  bool _idleOnPosition : 1 = false;
  // Frames left that only count the wait that alone held the root pattern up
  // in the last walk of the tree (the links' idleCount, which stays until the
  // next walk), and frames so counted that its record has yet to be given (it
  // gets them in endIdle, before anything else reads it: the next walk of the
  // tree, a reset, a new pattern, patterns started by async elements).
  int _idleFrames = 0;
  int _idleCounted = 0;
};

}  // namespace bloc
