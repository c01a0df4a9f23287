#include "bloc/ActorCore.h"

#include <algorithm>
#include <cmath>

#include "bloc/BlocMath.h"
#include "bloc/Utility.h"

namespace bloc {

namespace {
const minscript::Symbol& shotName() {
  static const minscript::Symbol s = minscript::Symbol::intern("shot");
  return s;
}

const minscript::Symbol& thisName() {
  static const minscript::Symbol s = minscript::Symbol::intern("this");
  return s;
}

// What every actor's interpreter knows before its pattern runs, but `this`:
// one set for all actors, made on first use and never destroyed.
const minscript::Variables& baseVariables() {
  static const minscript::Variables* base = [] {
    minscript::Interp fresh;
    auto* variables = new minscript::Variables(fresh.variables);
    variables->set("math", BlocMath::classValue());
    return variables;
  }();
  return *base;
}
}  // namespace

// Room for the usual few commands, async patterns and finished guns, so that
// steps do not allocate; more grow the lists once.
ActorCore::ActorCore() : Actor(_stateManager, _interp, _globalElement) {
  _receivedCommands.reserve(2);
  _subThreads.reserve(4);
  _detachedGuns.reserve(2);
  _interp.variables = baseVariables();
}

ActorCore::~ActorCore() {
  _guns.forEach([this](int32_t, Gun* gun) { returnGun(gun); });
  _guns.clear();
  for (Gun* gun : _detachedGuns) returnGun(gun);
}

void ActorCore::bindThis(const value::Value& accessor) {
  _thisValue = accessor;
  _interp.variables.set(thisName(), accessor);
}

void ActorCore::addGun(const element::Shot& shot, Vector& position, Vector& velocity) {
  Gun* gun = Gun::pool().get();
  gun->shotPosition.setRelative(get_position());
  gun->shotPosition.set(position);
  gun->shotVelocity.set(velocity);
  gun->parentActor = this;
  if (!_guns.insert(shot.key, gun)) returnGun(gun);  // one gun per shot element
}

void ActorCore::returnGun(Gun* gun) {
  gun->reset();
  Gun::pool().putUnsafe(gun);
}

void ActorCore::removeGun(const element::Shot& shot) {
  Gun* gun = _guns.erase(shot.key);
  if (!gun) return;
  if (gun == _shotGun) {
    _detachedGuns.push_back(gun);
  } else {
    returnGun(gun);
  }
}

void ActorCore::releaseDetachedGuns(const Gun* keep) {
  if (_detachedGuns.empty()) return;
  auto kept = std::remove_if(_detachedGuns.begin(), _detachedGuns.end(), [&](Gun* gun) {
    if (gun == keep) return false;
    returnGun(gun);
    return true;
  });
  _detachedGuns.erase(kept, _detachedGuns.end());
}

void ActorCore::updateInterpreter(element::Element& element) {
  Gun* gun = _guns.find(element.getShotElement(*this).key);  // binding `shot` turns nothing
  if (!gun) return;
  if (gun != _shotGun) {
    _interp.variables.set(shotName(), gun->accessorValue());
    _shotGun = gun;
    releaseDetachedGuns(gun);
  }
}

bool ActorCore::hasReceivedCommand(const std::string& commandText) { return _receivedCommands.exists(commandText); }

void ActorCore::receiveCommand(const std::string& commandText) { _receivedCommands.add(commandText); }

void ActorCore::addSubThreadPattern(const PatternPtr& pattern) { _subThreads.push_back(pattern); }

void ActorCore::setBlocPattern(const PatternPtr& pattern) {
  _idleWait = nullptr;
  _globalElement.setPattern(pattern);
  _globalElement.prepareState(_stateManager);
}

void ActorCore::resetPattern() {
  _idleWait = nullptr;
  _stateManager.releaseAll();
  _globalElement.setPattern(Utility::NULL_PATTERN);
  _receivedCommands.clear();
  _subThreads.clear();
  hasCompletedPattern = false;
  _guns.forEach([this](int32_t, Gun* gun) { returnGun(gun); });
  _guns.clear();
  _shotGun = nullptr;
  _gunsMayTurn = false;
  releaseDetachedGuns(nullptr);
  _interp.variables = baseVariables();
  if (!_thisValue.isNull()) _interp.variables.set(thisName(), _thisValue);
  addGun(_globalElement, *Vector::weak(), *Vector::weak());
}

void ActorCore::stepPattern() {
  loopPassesThisFrame = 0;
  if (!hasCompletedPattern) {
    if (_idleWait && skipIdleFrames && _idleWait->count + 1 < _idleWait->maxCount) {
      // Walking the tree would only count this wait: count it here.
      ++_idleWait->count;
    } else {
      _heldByWait = nullptr;
      _heldByOther = false;
      hasCompletedPattern = _globalElement.run(*this);
      _idleWait = hasCompletedPattern || _heldByOther ? nullptr : _heldByWait;
    }
  }
  // Commands count for one frame, whether or not the root ran.
  _receivedCommands.clear();

  // Patterns started by async elements may share records with the root's
  // tree: while any runs, every frame walks the tree.
  if (!_subThreads.empty()) _idleWait = nullptr;
  for (std::size_t i = 0; i < _subThreads.size();) {
    PatternPtr pattern = _subThreads[i];  // the queue may grow while it runs
    updateInterpreter(*pattern);
    if (pattern->run(*this)) {
      _subThreads.erase(_subThreads.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }

  auto turns = [](double rate) { return std::fabs(rate) >= MIN_TURN_RATE; };
  auto turn = [&](Vector& v, double rate) {
    if (turns(rate)) v.set_angle(v.get_angle() + rate);
  };
  // The rates first: an actor that does not turn is not asked for its vectors.
  if (turns(_bearingAngularVelocity)) turn(get_position(), _bearingAngularVelocity);
  if (turns(_directionAngularVelocity)) turn(get_velocity(), _directionAngularVelocity);
  if (!_gunsMayTurn) return;
  _guns.forEach([&](int32_t, Gun* gun) {
    turn(gun->shotPosition, gun->shotBearingAngularVelocity);
    turn(gun->shotVelocity, gun->shotDirectionAngularVelocity);
  });
}

}  // namespace bloc
