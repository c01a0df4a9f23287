/*
 * Runs patterns without the game and writes what the actors do into the world's log.
 * TestWorld::runFrame hands out the waiting commands and then steps the live actors; a step runs
 * the pattern, whose actions come back through fire, vanish, sendCommand and triggerEvent.
 * Expressions read the actor through an accessor bound to it at construction. An actor without a
 * world can still step, but it fires nothing and logs nothing.
 */
#include "bloc/testing/TestActor.h"

#include <cmath>
#include <sstream>

#include "bloc/Command.h"
#include "bloc/Utility.h"
#include "hostkit/memory/Layout.h"
#include "value/Dynamic.h"

namespace bloc::testing {

namespace {

using value::Value;

// Anything closer to zero than 1e-9 is written as 0, so that rounding residue such as 6e-17 from a
// cosine, or a negative zero, does not change a log line.
std::string number(double v) { return value::formatFloat(std::fabs(v) < 1e-9 ? 0.0 : v); }

// The expression view of a test actor, bound to `this`: read-only,
// computed when read, angles in pattern degrees.
class TestActorAccessor final : public value::HostObject {
 public:
  explicit TestActorAccessor(TestActor& actor) : _actor(actor) {}

  // Interned so that a lookup by text compares equal to the names in getMember.
  Value getProperty(std::string_view name) override { return getMember(value::Name::intern(name)); }
  bool setProperty(std::string_view, const Value&) override { return false; }
  bool setMember(value::Name, const Value&) override { return false; }
  std::string toText() const override { return "ActorAccessor"; }

  Value getMember(value::Name name) override {
    static const value::Name x("x"), y("y"), vx("vx"), vy("vy"), speed("speed"), distance("distance"),
        bearing("bearing"), direction("direction"), moveSpeed("move_speed"), moveDirection("move_direction"),
        toTarget("direction_to_target"), frameCount("frame_count");
    Vector& p = _actor.position;
    Vector& v = _actor.velocity;
    if (name == x) return Value::rawFloat(p.get_x());
    if (name == y) return Value::rawFloat(p.get_y());
    if (name == vx) return Value::rawFloat(v.get_x());
    if (name == vy) return Value::rawFloat(v.get_y());
    if (name == speed) return Value::rawFloat(v.get_length());
    if (name == distance) return Value::rawFloat(p.get_length());
    if (name == bearing) return Value::rawFloat(radiansToPattern(p.get_angle()));
    if (name == direction) return Value::rawFloat(radiansToPattern(v.get_angle()));
    if (name == moveSpeed) return Value::rawFloat(_actor.lastDisplacement.get_length());
    if (name == moveDirection) return Value::rawFloat(radiansToPattern(_actor.lastDisplacement.get_angle()));
    if (name == frameCount) return Value(_actor.frameCount);
    if (name == toTarget) {
      // Both places are made absolute first, as either may be held relative to another vector.
      // subtract changes its object, so it works on pooled copies and not on the actors'
      // positions: from (1, 1) to (4, 5) leaves (3, 4), whose angle is the result.
      Vector* from = Vector::take();
      Vector* to = Vector::take();
      _actor.position.getAbsolute(*from);
      _actor.target().get_position().getAbsolute(*to);
      to->subtract(*from);
      double result = radiansToPattern(to->get_angle());
      Vector::release(from);
      Vector::release(to);
      return Value::rawFloat(result);
    }
    return {};
  }

 private:
  TestActor& _actor;
};

}  // namespace

Actor& standByActor() {
  // Made at the first call and never destroyed. It has no world, and its id of -1 cannot clash
  // with the numbers a world gives, which start at 0.
  static TestActor* standBy = [] {
    auto* a = new TestActor();
    a->setId(-1);
    return a;
  }();
  return *standBy;
}

KESTRUNE_LAYOUT_CHECKS_BEGIN
static_assert(offsetof(TestActor, frameCount) == sizeof(ActorCore),
              "the members a step writes come right after the pattern side's");
// The budget of a step with little to do: the pattern side's members and the
// step's, three cache lines.
static_assert(sizeof(TestActor) <= 3 * 64,
              "a test actor outgrows its three cache lines: move a member a step does not read into Apart (or, in "
              "ActorCore, into its Store), or measure with bench_bloc_actors and raise the budget");
KESTRUNE_LAYOUT_CHECKS_END

TestActor::TestActor(TestWorld* world) : _apart(std::make_unique<Apart>()) {
  _apart->world = world;
  // The accessor keeps a reference to this actor, so the actor must stay at one address; a world
  // holds its actors by pointer for this to be so.
  bindThis(Value::host(value::make<TestActorAccessor>(*this)));
  resetPattern();
}

Actor& TestActor::target() { return _apart->target ? *_apart->target : standByActor(); }

// Does not itself touch position, velocity or the vanished flag: a caller who reuses an actor sets
// those.
void TestActor::start(const PatternPtr& pattern) {
  resetPattern();
  stopTurning();
  frameCount = 0;
  setBlocPattern(pattern);
}

// The pattern runs before the move, so a velocity it sets counts in the same frame.
// lastDisplacement is written after it, so move_speed and move_direction give the pattern the
// movement of the step before, and frame_count reads 0 during the first step.
void TestActor::step() {
  stepPattern();
  position.add(velocity);
  lastDisplacement.set(velocity);
  ++frameCount;
}

void TestActor::fire(element::Shot& shot, const PatternPtr& pattern, bool bind, bool hide,
                     const std::string& category) {
  Gun* gun = getGun(shot);
  // Leaves before any vector is taken from the pool, so there is nothing to release.
  if (!gun || !world()) return;  // without a world there is nowhere to put the new actor
  Vector* start = Vector::take();
  gun->shotPosition.getAbsolute(*start);
  Vector* speed = Vector::take();
  gun->shotVelocity.getAbsolute(*speed);
  std::ostringstream line;
  line << "fire " << (category == "agent" ? "agent" : "bullet") << " at (" << number(start->get_x()) << ", "
       << number(start->get_y()) << ") velocity (" << number(speed->get_x()) << ", " << number(speed->get_y()) << ")"
       << (bind ? " bound" : "") << (hide ? " hidden" : "");
  world()->log.push_back({world()->frame, id(), line.str()});
  TestActor& born = world()->spawn();
  born.resetPattern();
  born.velocity.set(*speed);
  if (bind) {
    // A bound actor's position hangs on the firer's own vector, so the gun's offset goes in as it
    // is and the firer must outlive the new actor. With the firer at (100, 50) and an offset of
    // (0, 10), a bound actor stores (0, 10) and a free one (100, 60).
    born.position.setRelative(position);
    born.position.set(gun->shotPosition);
  } else {
    born.position.set(*start);
  }
  born.hidden = hide;
  born.isAgent = category == "agent";
  born.setTarget(_apart->target);
  // Given last, when the place, velocity and target the pattern may read are set.
  born.setBlocPattern(pattern);
  Vector::release(start);
  Vector::release(speed);
}

// Only raises a flag: the step under way still moves and counts the actor, and runFrame passes it
// over afterwards.
void TestActor::vanish() {
  vanished = true;
  if (world()) world()->log.push_back({world()->frame, id(), "vanish"});
}

void TestActor::sendCommand(const Command& command) {
  if (!world()) return;
  world()->log.push_back({world()->frame, id(), "command " + command.commandText});
  world()->_commands.push_back(command.commandText);
}

void TestActor::triggerEvent(const std::string& eventName, const std::vector<std::string>& arguments) {
  if (!world()) return;
  std::string line = "event " + eventName;
  for (const std::string& a : arguments) line += " " + a;
  // Logged before the handler runs, so that whatever the handler logs comes after its cause.
  world()->log.push_back({world()->frame, id(), line});
  if (world()->onEvent) world()->onEvent(*this, eventName, arguments);
}

TestWorld::TestWorld() = default;
TestWorld::~TestWorld() = default;

TestActor& TestWorld::spawn() {
  _actors.push_back(std::make_unique<TestActor>(this));
  TestActor& actor = *_actors.back();
  // Numbers follow the order of birth, with fired actors and those spawned by hand in one series.
  actor.setId(_nextId++);
  return actor;
}

void TestWorld::runFrame() {
  // Raised first, so entries of the first frame bear 1 and those made before it 0.
  ++frame;
  std::vector<std::string> commands;
  // Emptying the queue before anyone acts puts commands sent during this frame into the next: one
  // sent in frame 3 arrives at the start of frame 4. It also keeps the list being walked from
  // growing.
  commands.swap(_commands);
  // Actors fired during this frame are appended and first step next frame.
  std::size_t count = _actors.size();
  // Every live actor, the sender included, gets all commands before any actor steps, so the order
  // of the actors does not decide who hears them in time. Walking by index matters too, since a
  // new actor may move the list's storage.
  for (std::size_t i = 0; i < count; ++i)
    if (!_actors[i]->vanished)
      for (const std::string& c : commands) _actors[i]->receiveCommand(c);
  // The flag is read again, as an actor may have vanished since the loop above.
  for (std::size_t i = 0; i < count; ++i)
    if (!_actors[i]->vanished) _actors[i]->step();
}

}  // namespace bloc::testing
