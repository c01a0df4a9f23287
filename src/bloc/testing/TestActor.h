#pragma once
// A small stand-alone world of actors that run patterns without the game: for
// tests, the pattern runner tool and benchmarks. It keeps the frame contract
// of the game's actors in miniature: commands sent in one frame are received
// by every actor of the world in the next, fired actors are born at the end of
// the frame and first move in the next one, vanished actors leave at the end
// of the frame.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bloc/ActorCore.h"

namespace bloc::testing {

class TestWorld;

class TestActor final : public ActorCore {
 public:
  explicit TestActor(TestWorld* world = nullptr);

  Vector& get_velocity() override { return velocity; }
  Vector& get_position() override { return position; }
  void fire(element::Shot& shot, const PatternPtr& pattern, bool bind, bool hide, const std::string& category) override;
  void vanish() override;
  void sendCommand(const Command& command) override;
  void triggerEvent(const std::string& eventName, const std::vector<std::string>& arguments) override;
  Actor& target() override;

  // Resets the pattern side and the turn rates and gives the actor a pattern.
  void start(const PatternPtr& pattern);
  // One step: patterns, turn rates, then the displacement by the velocity.
  void step();

  // The actor's number in its world's log.
  int id() const { return _apart->id; }
  void setId(int id) { _apart->id = id; }
  // Null: the stand-by actor at (0, 0).
  void setTarget(Actor* target) { _apart->target = target; }

  // The members a step writes, right after the pattern side's, so that the
  // actor fills three cache lines and a step with little to do touches only
  // those.
  int frameCount = 0;
  bool vanished = false;
  bool hidden = false;
  bool isAgent = false;
  Vector position;
  Vector velocity;
  Vector lastDisplacement;

 private:
  // What a step never reads.
  struct Apart {
    TestWorld* world = nullptr;
    Actor* target = nullptr;
    int id = 0;
  };
  std::unique_ptr<Apart> _apart;
  TestWorld* world() const { return _apart->world; }
};

// What the actors of a world did, one line per action.
struct TestLogEntry {
  int frame;
  int actor;
  std::string text;
};

class TestWorld {
 public:
  TestWorld();
  ~TestWorld();

  // A new actor stepping from the next frame; the world owns it.
  TestActor& spawn();
  // Runs one frame: delivers last frame's commands, steps every live actor,
  // then applies births and departures.
  void runFrame();

  const std::vector<std::unique_ptr<TestActor>>& actors() const { return _actors; }
  std::vector<TestLogEntry> log;
  int frame = 0;
  // Handlers by event name; an event without one is only logged.
  std::function<void(TestActor&, const std::string&, const std::vector<std::string>&)> onEvent;

 private:
  friend class TestActor;
  std::vector<std::unique_ptr<TestActor>> _actors;
  std::vector<std::string> _commands;
  int _nextId = 0;
};

// The stand-by actor every actor without a target aims at; stays at (0, 0).
Actor& standByActor();

}  // namespace bloc::testing
