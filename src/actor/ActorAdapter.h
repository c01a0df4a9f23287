#pragma once
// An actor's side of the pattern runtime: the pattern state that bloc's
// ActorCore keeps, mapped onto the actor's sprite and army. Firing takes a
// pooled actor from the army, vanishing queues the actor's death, commands go
// to the army and events to its event manager.

#include <string>
#include <vector>

#include "bloc/ActorCore.h"
#include "value/Objects.h"

namespace actor {

class ActorAccessor;
class ActorSprite;

class ActorAdapter final : public bloc::ActorCore {
 public:
  explicit ActorAdapter(ActorSprite& actor);
  ~ActorAdapter() override;

  bloc::Vector& get_velocity() override;
  bloc::Vector& get_position() override;
  void fire(bloc::element::Shot& shot, const bloc::PatternPtr& pattern, bool bind, bool hide,
            const std::string& category) override;
  void vanish() override;
  void sendCommand(const bloc::Command& command) override;
  void triggerEvent(const std::string& eventName, const std::vector<std::string>& arguments) override;
  bloc::Actor& target() override { return *_target; }

  // Aims the actor at another actor's adapter (DUMMY_ADAPTER for none).
  void setTarget(bloc::Actor& target) { _target = &target; }
  // A behaviour has chosen the target.
  bool hasTarget = false;

  // Releases the pattern side (records, commands, started patterns, guns),
  // sets the null pattern, drops the target and registers a fresh root gun.
  void reset();

  ActorSprite& actor() const { return _actor; }
  ActorAccessor& accessor() const { return *_accessor; }

  // The adapter of an actor that never plays, at (0, 0): the target of every
  // actor that has no other.
  static ActorAdapter& DUMMY_ADAPTER();

 private:
  ActorSprite& _actor;
  value::Ref<ActorAccessor> _accessor;
  bloc::Actor* _target;
};

}  // namespace actor
