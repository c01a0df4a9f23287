#include "bloc/ActorCore.h"

#include <algorithm>
#include <cmath>

#include "bloc/BlocMath.h"
#include "bloc/DirectExpression.h"
#include "bloc/Utility.h"
#include "bloc/element/ShotRun.h"
#include "hostkit/memory/GxSlab.h"
#include "hostkit/memory/Layout.h"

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
    DirectExpression::notePatternVariables();
    return variables;
  }();
  return *base;
}
}  // namespace

void* ActorCore::operator new(std::size_t size) {
  return hostkit::memory::GxSlab::allocateShared(hostkit::memory::SlabFamily::Actors, size);
}

void ActorCore::operator delete(void* p, std::size_t size) noexcept {
  hostkit::memory::GxSlab::deallocateShared(hostkit::memory::SlabFamily::Actors, p, size);
}

void* ActorCore::Store::operator new(std::size_t size) {
  return hostkit::memory::GxSlab::allocateShared(hostkit::memory::SlabFamily::Stores, size);
}

void ActorCore::Store::operator delete(void* p, std::size_t size) noexcept {
  hostkit::memory::GxSlab::deallocateShared(hostkit::memory::SlabFamily::Stores, p, size);
}

// Room for the usual few commands, async patterns and finished guns, so that
// steps do not allocate; more grow the lists once.
ActorCore::Store::Store() {
  receivedCommands.reserve(2);
  subThreads.reserve(4);
  detachedGuns.reserve(2);
  // Every actor's interpreter starts from these and never has them replaced:
  // prepared expressions rely on it (DirectExpression::appliesToActors).
  interp.variables = baseVariables();
  states = &stateManager;
  interpreter = &interp;
  globalShot = &globalElement;
  KESTRUNE_LAYOUT_CHECKS_BEGIN
  static_assert(
      offsetof(Store, globalElement) < offsetof(Store, guns) && offsetof(Store, guns) < offsetof(Store, stateManager) &&
          offsetof(Store, stateManager) < offsetof(Store, ownGun) && offsetof(Store, ownGun) < offsetof(Store, interp),
      "the store's members are in the order a walk of the tree reads them: the root, the guns, the "
      "records, the own gun, the interpreter; put a new one where the walk reads it, or after");
  KESTRUNE_LAYOUT_CHECKS_END
}

KESTRUNE_LAYOUT_CHECKS_BEGIN
static_assert(offsetof(Actor, loopPassesThisFrame) / 8 == (sizeof(Actor) - 1) / 8,
              "Actor's small members share the last eight-byte word of its members");
static_assert(offsetof(ActorCore, hasCompletedPattern) < sizeof(Actor),
              "what a step reads starts in the last eight-byte word of Actor's members");
KESTRUNE_LAYOUT_CHECKS_END

ActorCore::ActorCore() : Actor(*new Store) {}

ActorCore::~ActorCore() {
  store().guns.forEach([this](int32_t, Gun* gun) { returnGun(gun); });
  store().guns.clear();
  for (Gun* gun : store().detachedGuns) returnGun(gun);
  delete &store();
}

void ActorCore::bindThis(const value::Value& accessor) { store().interp.variables.set(thisName(), accessor); }

void ActorCore::addGun(const element::Shot& shot, Vector& position, Vector& velocity) {
  Store& store = this->store();
  Gun* gun = &store.ownGun;
  if (store.ownGunInUse) {
    gun = Gun::pool().get();
  } else {
    store.ownGunInUse = true;
  }
  gun->shotPosition.setRelative(get_position());
  gun->shotPosition.set(position);
  gun->shotVelocity.set(velocity);
  gun->parentActor = this;
  if (!store.guns.insert(shot.key, gun)) returnGun(gun);  // one gun per shot element
}

void ActorCore::returnGun(Gun* gun) {
  gun->reset();
  if (gun == &store().ownGun) {
    store().ownGunInUse = false;
  } else {
    Gun::pool().putUnsafe(gun);
  }
}

void ActorCore::removeGun(const element::Shot& shot) {
  Gun* gun = store().guns.erase(shot.key);
  if (!gun) return;
  if (gun == store().shotGun) {
    store().detachedGuns.push_back(gun);
  } else {
    returnGun(gun);
  }
}

void ActorCore::releaseDetachedGuns(const Gun* keep) {
  std::vector<Gun*>& detached = store().detachedGuns;
  if (detached.empty()) return;
  auto kept = std::remove_if(detached.begin(), detached.end(), [&](Gun* gun) {
    if (gun == keep) return false;
    returnGun(gun);
    return true;
  });
  detached.erase(kept, detached.end());
}

void ActorCore::bindShot(Gun* gun) {
  store().interp.variables.set(shotName(), gun->accessorValue());
  store().shotGun = gun;
  releaseDetachedGuns(gun);
}

bool ActorCore::hasReceivedCommand(const std::string& commandText) {
  return _hasCommands && store().receivedCommands.exists(commandText);
}

void ActorCore::receiveCommand(const std::string& commandText) {
  store().receivedCommands.add(commandText);
  _hasCommands = true;
}

void ActorCore::addSubThreadPattern(const PatternPtr& pattern) {
  store().subThreads.push_back(pattern);
  _hasSubThreads = true;
}

void ActorCore::endIdle() {
  if (_idleCounted > 0) {
    _links->idleCount->countWithoutRun(_idleCounted);
    _idleCounted = 0;
  }
  _idleFrames = 0;
  _idleChanges = false;
}

namespace {
// Stores made one after another lie this far apart (their slab's slots).
const std::ptrdiff_t storeStride = std::ptrdiff_t(hostkit::memory::GxSlab::strideFor(sizeof(ActorCore::Store)));
// How many stores on the walk prefetched is: far enough for the lines to
// arrive while the walks between run.
constexpr std::ptrdiff_t kWalkPrefetchDistance = 2;
}  // namespace

void ActorCore::prefetchWalkAhead() const {
  const Store& store = this->store();
  const std::ptrdiff_t distance = kWalkPrefetchDistance * storeStride;
  using Manager = StateManager;
  // What every walk reads: the links (the held element's record), the root
  // (its key, whether it has a pattern), the guns and the gun bound to `shot`.
  Manager::prefetchAhead(&store, distance);
  Manager::prefetchAhead(&store.globalElement, distance);
  Manager::prefetchAhead(reinterpret_cast<const char*>(&store.globalElement) + sizeof(store.globalElement) - 1,
                         distance);
  Manager::prefetchAhead(&store.guns, distance);
  Manager::prefetchAhead(&store.shotGun, distance);
  // The records looked up first are those of the kind of element that held
  // the root up in the last walk, as here (a change over frames or a wait).
  const bool change = _links->idleChange != nullptr;
  store.stateManager.prefetchLookupsAhead(distance, !change, change);
}

void ActorCore::setBlocPattern(const PatternPtr& pattern) {
  endIdle();
  store().globalElement.setPattern(pattern);
  store().globalElement.prepareState(store().stateManager);
}

void ActorCore::resetPattern() {
  Store& store = this->store();
  endIdle();
  store.stateManager.releaseAll();
  store.globalElement.setPattern(Utility::NULL_PATTERN);
  store.receivedCommands.clear();
  _hasCommands = false;
  store.subThreads.clear();
  _hasSubThreads = false;
  hasCompletedPattern = false;
  store.guns.forEach([this](int32_t, Gun* gun) { returnGun(gun); });
  store.guns.clear();
  store.shotGun = nullptr;
  _gunsMayTurn = false;
  releaseDetachedGuns(nullptr);
  // The interpreter keeps its variables, `shot` included: the root binds
  // `shot` to its fresh gun before its first expression, and a pattern
  // variable is set again by the element that declares it.
  addGun(store.globalElement, *Vector::weak(), *Vector::weak());
}

void ActorCore::runSubThreads() {
  endIdle();
  std::vector<PatternPtr>& subThreads = store().subThreads;
  // Only the patterns queued when the pass starts run in it (the root's
  // async elements of this frame included); one queued by a pattern of the
  // pass first runs in the next frame.
  std::size_t waiting = subThreads.size();
  for (std::size_t i = 0; waiting > 0; --waiting) {
    PatternPtr pattern = subThreads[i];  // the queue may grow while it runs
    updateInterpreter(*pattern);
    if (pattern->run(*this)) {
      subThreads.erase(subThreads.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  _hasSubThreads = !subThreads.empty();
}

bool ActorCore::runRoot() {
  Store& store = this->store();
  element::GlobalShot& root = store.globalElement;
  if (!root.hasPattern) return true;
  Gun* gun = store.guns.find(root.key);
  // Without its gun (first frame after a reset) the root takes the shot
  // element's whole run, which makes it.
  if (!gun) [[unlikely]]
    return root.runFor(*this);
  // The root is its own shot element: `shot` reads the gun just found.
  if (gun != store.shotGun) bindShot(gun);
  return root.runBody(*this);
}

void ActorCore::stepPatternFully() {
  loopPassesThisFrame = 0;
  const bool rootFinishedBefore = hasCompletedPattern;
  if (!hasCompletedPattern) {
    if (_idleFrames > 0) {
      // Walking the tree would only count the wait, or step the change: do it here.
      countIdleFrame();
    } else {
      // After frames without a walk the lines a walk reads have gone cold,
      // in this actor's store and in those of the actors stepped with it.
      if (_idleCounted > 0) prefetchWalkAhead();
      endIdle();
      beginWalk();
      hasCompletedPattern = runRoot();
      if (!hasCompletedPattern)
        if (state::CountState* idle = idleCountAfterWalk()) {
          _idleFrames = idle->framesCountableWithoutRun();
          _idleChanges = _idleFrames > 0 && _links->idleChange != nullptr;
          const FrameChange::Polar polar = _idleChanges ? _links->idleChange->polar() : FrameChange::Polar::none;
          _idlePolar = polar != FrameChange::Polar::none;
          _idleOnPosition = polar == FrameChange::Polar::position;
        }
    }
  }
  // Commands count for the root's run of this frame. Once the root has
  // finished nothing clears them: they stay until the next reset.
  if (_hasCommands && !rootFinishedBefore) {
    store().receivedCommands.clear();
    _hasCommands = false;
  }

  // Patterns started by async elements may share records with the root's
  // tree: while any runs, every frame walks the tree.
  if (_hasSubThreads) runSubThreads();

  auto turns = [](double rate) { return std::fabs(rate) >= MIN_TURN_RATE; };
  auto turn = [&](Vector& v, double rate) {
    if (turns(rate)) v.set_angle(v.get_angle() + rate);
  };
  // The rates first: an actor that does not turn is not asked for its vectors.
  if (_mayTurn) {
    Store& store = this->store();
    if (turns(store.bearingAngularVelocity)) turn(positionVector(), store.bearingAngularVelocity);
    if (turns(store.directionAngularVelocity)) turn(velocityVector(), store.directionAngularVelocity);
  }
  if (!_gunsMayTurn) return;
  store().guns.forEach([&](int32_t, Gun* gun) {
    turn(gun->shotPosition, gun->shotBearingAngularVelocity);
    turn(gun->shotVelocity, gun->shotDirectionAngularVelocity);
  });
}

}  // namespace bloc
