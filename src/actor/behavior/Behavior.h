#pragma once
// Something an army does to an actor in each of its pattern steps, before or
// after the pattern runs.

namespace actor {
class ActorSprite;
}

namespace actor::behavior {

class Behavior {
 public:
  virtual ~Behavior() = default;
  virtual void run(ActorSprite& actor) = 0;
};

}  // namespace actor::behavior
