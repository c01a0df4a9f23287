#pragma once
// Something an army does to an actor in each of its pattern steps, before or
// after the pattern runs.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

namespace actor {
class ActorSprite;
}

namespace actor::behavior {

class Behavior {
 public:
  virtual ~Behavior() = default;
  virtual void run(ActorSprite& actor) = 0;
};

// An actor's ordered behaviours. Behaviours are shared between the actors of
// a pool; the list keeps them alive, and keeps the first few inside the actor
// itself, so that running them reads no memory of its own per actor.
class BehaviorList {
 public:
  BehaviorList() = default;
  BehaviorList(std::initializer_list<std::shared_ptr<Behavior>> list) { *this = list; }
  BehaviorList& operator=(std::initializer_list<std::shared_ptr<Behavior>> list) {
    clear();
    for (const auto& b : list) push_back(b);
    return *this;
  }

  void push_back(std::shared_ptr<Behavior> behavior) {
    if (_owned.size() < INLINE) _firstFew[_owned.size()] = behavior.get();
    _owned.push_back(std::move(behavior));
  }
  void clear() {
    _owned.clear();
    _firstFew.fill(nullptr);
  }
  std::size_t size() const { return _owned.size(); }
  bool empty() const { return _owned.empty(); }
  Behavior& operator[](std::size_t i) const { return *_owned[i]; }

  // Runs every behaviour in list order.
  void run(ActorSprite& actor) const {
    std::size_t n = _owned.size();
    if (n <= INLINE) {
      for (std::size_t i = 0; i < n; ++i) _firstFew[i]->run(actor);
    } else {
      for (const auto& b : _owned) b->run(actor);
    }
  }

  static constexpr std::size_t INLINE = 4;

 private:
  std::array<Behavior*, INLINE> _firstFew{};
  std::vector<std::shared_ptr<Behavior>> _owned;
};

}  // namespace actor::behavior
