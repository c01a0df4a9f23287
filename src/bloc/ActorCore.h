#pragma once
// The pattern side of an actor, shared by every implementation of Actor: its
// state records, interpreter, root shot element, gun table, received commands,
// patterns started by async elements and turn rates, with the reset and the
// per-frame pattern step. Subclasses give the actor's position and velocity
// vectors, its target and what firing, vanishing, commands and events do.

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

  double& get_directionAngularVelocity() override { return _directionAngularVelocity; }
  double& get_bearingAngularVelocity() override { return _bearingAngularVelocity; }
  bool hasGun(const element::Shot& shot) override { return _guns.contains(shot.key); }
  // A gun handed out may have its turn rates set through it.
  Gun* getGun(const element::Shot& shot) override {
    Gun* gun = _guns.find(shot.key);
    if (gun) _gunsMayTurn = true;
    return gun;
  }
  void addGun(const element::Shot& shot, Vector& position, Vector& velocity) override;
  void removeGun(const element::Shot& shot) override;
  void updateInterpreter(element::Element& element) override;
  bool hasReceivedCommand(const std::string& commandText) override;
  void addSubThreadPattern(const PatternPtr& pattern) override;

  // Adds a command text for this frame (a text received twice counts once).
  void receiveCommand(const std::string& commandText);
  // Gives the root its pattern and prepares the whole tree once. Reset first.
  void setBlocPattern(const PatternPtr& pattern);
  // Releases every record, gun, command and started pattern; the root gets
  // the null pattern and a fresh gun at the actor's position; the
  // interpreter's variables go back to the base set.
  void resetPattern();
  // One frame of patterns: the root (until it finished), then the patterns
  // started by async elements, then the turn rates of the actor and its guns.
  void stepPattern();

  std::size_t subThreadCount() const { return _subThreads.size(); }
  std::size_t gunCount() const { return _guns.size(); }
  std::span<const std::string> receivedCommands() const { return _receivedCommands.keys(); }

  // Below this size (radians per frame) a turn rate turns nothing.
  static constexpr double MIN_TURN_RATE = 1e-7;

  // While true (always, but in tests that compare both ways) a frame that
  // would only count the one wait holding the root pattern up counts it
  // without walking the tree.
  static inline bool skipIdleFrames = true;

 protected:
  // Binds `this`, also after every reset. Called once by the subclass's
  // constructor.
  void bindThis(const value::Value& accessor);

 private:
  void returnGun(Gun* gun);
  void releaseDetachedGuns(const Gun* keep);

  // What a step reads every frame comes first, beside the count records a
  // step counts (the state manager's own), so that a frame that does little
  // touches few cache lines.
 public:
  bool hasCompletedPattern = false;

 private:
  // False while no gun was handed out since the reset: fresh guns do not turn,
  // so the step need not look at them.
  bool _gunsMayTurn = false;
  // The wait that alone held the root pattern up in the last frame it ran:
  // until its last frame, a frame only counts it.
  state::CountState* _idleWait = nullptr;
  double _directionAngularVelocity = 0;
  double _bearingAngularVelocity = 0;
  std::vector<PatternPtr> _subThreads;
  StringSet _receivedCommands;
  StateManager _stateManager;
  const Gun* _shotGun = nullptr;
  // Nearly every actor has one or two guns.
  SmallIntMap<Gun, 2> _guns;
  element::GlobalShot _globalElement;
  minscript::Interp _interp;
  // What `this` is bound to again at every reset.
  value::Value _thisValue;
  // Guns whose shot element finished while `shot` still reads them; they go
  // back to the pool as soon as `shot` is bound elsewhere.
  std::vector<Gun*> _detachedGuns;
};

}  // namespace bloc
