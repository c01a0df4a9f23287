/*
 * Carries out what an actor's pattern asks for by acting on its sprite and its army. A shot
 * becomes a pooled actor set up here and shown later, when the observer applies births; a vanish
 * likewise waits in the observer's death queue. Commands and events pass through the army, and an
 * actor without an army ignores all of these requests.
 */
#include "actor/ActorAdapter.h"

#include "actor/ActorAccessor.h"
#include "actor/ActorArmy.h"
#include "actor/ActorObserver.h"
#include "actor/ActorSprite.h"
#include "actor/Effect.h"
#include "bloc/Command.h"

namespace actor {

ActorAdapter::ActorAdapter(ActorSprite& actor)
    : _actor(actor), _accessor(value::make<ActorAccessor>(*this)), _target(this) {
  bindThis(value::Value::host(_accessor));
}

ActorAdapter::~ActorAdapter() = default;

namespace {
// Set once the dummy actor exists; while it is being made, its own reset
// aims it at itself.
ActorAdapter* dummyAdapter = nullptr;
bool makingDummy = false;
}  // namespace

ActorAdapter& ActorAdapter::DUMMY_ADAPTER() {
  // Made on first use and kept for the whole run; never added to a group.
  if (dummyAdapter == nullptr) {
    // The flag must be up during construction: dummyAdapter is still null then, so a reset that
    // asked for DUMMY_ADAPTER() would start making another dummy without end.
    makingDummy = true;
    dummyAdapter = &(new ActorSprite())->adapter;
    makingDummy = false;
  }
  return *dummyAdapter;
}

bloc::Vector& ActorAdapter::get_velocity() { return _actor.motionVelocity; }
bloc::Vector& ActorAdapter::get_position() { return _actor.position; }

void ActorAdapter::reset() {
  resetPattern();
  _target = makingDummy ? this : &DUMMY_ADAPTER();
  hasTarget = false;
}

void ActorAdapter::fire(bloc::element::Shot& shot, const bloc::PatternPtr& pattern, bool bind, bool hide,
                        const std::string& category) {
  bloc::Gun* gun = getGun(shot);
  ActorArmy* army = _actor.army;
  if (gun == nullptr || army == nullptr) return;
  ActorSprite* born = category == "agent" ? static_cast<ActorSprite*>(army->newAgent()) : army->newBullet();
  if (born->army == nullptr) return;  // the pool is exhausted: the shot is lost
  gun->shotVelocity.getAbsolute(born->motionVelocity);
  born->adapter.setBlocPattern(pattern);
  // A bound shot is first attached to the shooter and recorded as its referer, so that the
  // shooter's death can detach it; the gun's offset is then stored relative to the shooter. An
  // unbound shot gets the absolute position instead.
  if (bind) {
    born->position.setRelative(_actor.position);
    born->_isBinded = true;
    born->_positionBindingReferenceActor = &_actor;
    army->observer->addReferer(_actor, *born);
    born->position.set(gun->shotPosition);
  } else {
    gun->shotPosition.getAbsolute(born->position);
  }
  born->previousPosition.set(born->position);
  // Places the previous position one velocity step back, so the first measured displacement is
  // already sensible: born at (100, 50) with velocity (0, 4), it starts from (100, 46).
  born->previousPosition.subtract(born->motionVelocity);
  born->isHidden = hide;
}

void ActorAdapter::vanish() {
  if (_actor.army != nullptr) _actor.army->observer->enqueueDeath(_actor);
}

void ActorAdapter::sendCommand(const bloc::Command& command) {
  if (_actor.army != nullptr) _actor.army->queueCommand(command.commandText);
}

void ActorAdapter::triggerEvent(const std::string& eventName, const std::vector<std::string>& arguments) {
  ActorArmy* army = _actor.army;
  if (army == nullptr || army->eventManager == nullptr) return;
  auto it = army->eventManager->eventMap.find(eventName);
  if (it != army->eventManager->eventMap.end() && it->second) it->second(eventName, arguments, *army);
}

}  // namespace actor
