#pragma once
// Applies, once per frame after every army has run, the deaths and births that
// the frame produced, so that the armies' walks, collision tests and pattern
// runs always see a stable set of actors. It also keeps, for every actor, the
// actors that refer to it (bound to its position, or targeting it) and cuts
// those references when the actor dies.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "gx/GxBasic.h"

namespace actor {

class ActorSprite;

class ActorObserver : public gx::GxBasic {
 public:
  ActorObserver();

  // Deaths in the order they were queued, then births.
  void update(double elapsed) override;

  // Queues the actor's death for the end of the frame, once: an actor that
  // dies again in the same frame (hit, then out of the world) keeps its place
  // in the queue.
  void enqueueDeath(ActorSprite& actor);
  // Queues the actor's birth for the end of the frame.
  void enqueueBirth(ActorSprite& actor) { _actorsToBeBorn.push_back(&actor); }
  // Gives the actor an empty referers list unless it has one; the list takes
  // room for REFERERS_CAPACITY referers with its first. The queues keep room
  // for the deaths and births of every registered actor in one frame (a
  // player's hit breaks every enemy bullet at once).
  void registerActor(const ActorSprite& actor);
  // Records that referer is bound to or targets referred. Entries that no
  // longer refer to the actor are dropped when the list fills, so a list
  // holds each live referer about once, however many lives its referers had.
  void addReferer(const ActorSprite& referred, ActorSprite& referer);
  // The actor's referers list, or null when it was never registered.
  const std::vector<ActorSprite*>* referersOf(const ActorSprite& actor) const;
  // Empties every referers list, then the death queue, then the birth list
  // (a restart of the play state).
  void clearAll();

  std::size_t pendingDeaths() const { return _actorsToBeKilled.size(); }
  std::size_t pendingBirths() const { return _actorsToBeBorn.size(); }

  static constexpr std::size_t REFERERS_CAPACITY = 256;

 private:
  void applyDeath(ActorSprite& dead);
  static bool refersTo(const ActorSprite& referer, const ActorSprite& referred);

  std::unordered_map<int32_t, std::vector<ActorSprite*>> _actorReferersMap;
  std::vector<ActorSprite*> _actorsToBeKilled;
  std::vector<ActorSprite*> _actorsToBeBorn;
};

}  // namespace actor
