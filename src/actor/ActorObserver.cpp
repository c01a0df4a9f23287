#include "actor/ActorObserver.h"

#include "actor/ActorSprite.h"
#include "hostkit/memory/Growth.h"

namespace actor {

namespace {
constexpr std::size_t QUEUE_CAPACITY = 1024;
}

ActorObserver::ActorObserver() {
  set_visible(false);
  _actorReferersMap.reserve(QUEUE_CAPACITY);
  _actorsToBeKilled.reserve(QUEUE_CAPACITY);
  _actorsToBeBorn.reserve(QUEUE_CAPACITY);
}

void ActorObserver::registerActor(const ActorSprite& actor) {
  _actorReferersMap.try_emplace(actor.key);
  hostkit::memory::reserveGrowing(_actorsToBeKilled, _actorReferersMap.size());
  hostkit::memory::reserveGrowing(_actorsToBeBorn, _actorReferersMap.size());
}

void ActorObserver::enqueueDeath(ActorSprite& actor) {
  if (actor._deathQueued) return;
  actor._deathQueued = true;
  _actorsToBeKilled.push_back(&actor);
}

const std::vector<ActorSprite*>* ActorObserver::referersOf(const ActorSprite& actor) const {
  auto it = _actorReferersMap.find(actor.key);
  return it == _actorReferersMap.end() ? nullptr : &it->second;
}

bool ActorObserver::refersTo(const ActorSprite& referer, const ActorSprite& referred) {
  if (referer._isBinded && referer._positionBindingReferenceActor == &referred) return true;
  return &const_cast<ActorSprite&>(referer).adapter.target() == &referred.adapter;
}

void ActorObserver::addReferer(const ActorSprite& referred, ActorSprite& referer) {
  auto it = _actorReferersMap.find(referred.key);
  if (it == _actorReferersMap.end()) {
    registerActor(referred);
    it = _actorReferersMap.find(referred.key);
  }
  std::vector<ActorSprite*>& list = it->second;
  // Storage for the first referer: most pooled actors (the bullets) are never referred to.
  if (list.capacity() == 0) list.reserve(REFERERS_CAPACITY);
  if (list.size() == list.capacity()) {
    // Drop the entries of referers that have since died, been recycled or
    // turned elsewhere, and repeated entries of one referer; grow only when
    // more than half the list still refers.
    std::size_t kept = 0;
    for (ActorSprite* r : list) {
      if (!refersTo(*r, referred) || r->_refererMark) continue;
      r->_refererMark = true;
      list[kept++] = r;
    }
    list.resize(kept);
    for (ActorSprite* r : list) r->_refererMark = false;
    if (kept * 2 > list.capacity()) list.reserve(list.capacity() * 2);
  }
  list.push_back(&referer);
}

void ActorObserver::applyDeath(ActorSprite& dead) {
  auto it = _actorReferersMap.find(dead.key);
  if (it != _actorReferersMap.end()) {
    for (ActorSprite* referer : it->second) {
      if (referer->_isBinded && referer->_positionBindingReferenceActor == &dead) {
        referer->position.detach();
        referer->_isBinded = false;
        referer->_positionBindingReferenceActor = referer;
      }
      if (&referer->adapter.target() == &dead.adapter) {
        referer->adapter.setTarget(ActorAdapter::DUMMY_ADAPTER());
        referer->adapter.hasTarget = false;
      }
    }
    it->second.clear();
  }
  if (dead.isToExplode) dead.explode();
  dead.initialize();
}

void ActorObserver::update(double) {
  // Applying a death queues none, but index anyway so that one could.
  for (std::size_t i = 0; i < _actorsToBeKilled.size(); ++i) {
    ActorSprite& dead = *_actorsToBeKilled[i];
    dead._deathQueued = false;
    applyDeath(dead);
  }
  _actorsToBeKilled.clear();
  for (ActorSprite* born : _actorsToBeBorn) {
    // A member that left play again before its birth (broken or killed in
    // the same frame) stays out.
    if (!born->get_exists()) continue;
    born->set_active(true);
    born->set_visible(!born->isHidden);
  }
  _actorsToBeBorn.clear();
}

void ActorObserver::clearAll() {
  for (auto& [key, list] : _actorReferersMap) list.clear();
  for (ActorSprite* dead : _actorsToBeKilled) dead->_deathQueued = false;
  _actorsToBeKilled.clear();
  _actorsToBeBorn.clear();
}

}  // namespace actor
