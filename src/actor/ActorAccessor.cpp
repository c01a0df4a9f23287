/*
 * Resolves the names that expressions read on an actor. A name is looked up in one table shared by
 * all accessors, which leads to a small free function, then to a getter that works out the number
 * from the sprite behind the adapter at that moment. Numbers are never cached, so a read reflects
 * whatever the current frame has done so far. The objects for `position` and `adapter` are the
 * exception: they are made once per accessor and kept, and the position view still reads through
 * to the live vector.
 */
#include "actor/ActorAccessor.h"

#include <span>
#include <string>

#include "actor/ActorAdapter.h"
#include "actor/ActorSprite.h"
#include "bloc/Utility.h"
#include "value/Objects.h"
#include "value/PropertyTable.h"

namespace actor {

namespace {

using value::Value;

// These wrappers give the getters one common signature, so that each can serve both as a table
// entry and as the template argument of getterOf.
Value directionToTargetOf(ActorAccessor& a) { return Value::rawFloat(a.get_direction_to_target()); }
Value moveDirectionOf(ActorAccessor& a) { return Value::rawFloat(a.get_move_direction()); }
Value moveSpeedOf(ActorAccessor& a) { return Value::rawFloat(a.get_move_speed()); }
Value xOf(ActorAccessor& a) { return Value::rawFloat(a.get_x()); }
Value yOf(ActorAccessor& a) { return Value::rawFloat(a.get_y()); }
Value distanceOf(ActorAccessor& a) { return Value::rawFloat(a.get_distance()); }
Value bearingOf(ActorAccessor& a) { return Value::rawFloat(a.get_bearing()); }
Value vxOf(ActorAccessor& a) { return Value::rawFloat(a.get_vx()); }
Value vyOf(ActorAccessor& a) { return Value::rawFloat(a.get_vy()); }
Value speedOf(ActorAccessor& a) { return Value::rawFloat(a.get_speed()); }
Value directionOf(ActorAccessor& a) { return Value::rawFloat(a.get_direction()); }
Value frameCountOf(ActorAccessor& a) { return Value(a.get_frame_count()); }
Value positionOf(ActorAccessor& a) { return a.positionValue(); }
Value adapterOf(ActorAccessor& a) { return a.adapterValue(); }

// A read-only live view of a vector: `x`, `y`, `length`, `angle` (radians).
class VectorView final : public value::HostObject {
 public:
  explicit VectorView(bloc::Vector& vector) : vector(vector) {}
  // Held by reference and read on each access, so the view follows the actor's movement and must
  // not outlive the vector.
  bloc::Vector& vector;

  Value getProperty(std::string_view name) override {
    if (name == "x") return Value::rawFloat(vector.get_x());
    if (name == "y") return Value::rawFloat(vector.get_y());
    if (name == "length") return Value::rawFloat(vector.get_length());
    if (name == "angle") return Value::rawFloat(vector.get_angle());
    return Value();
  }
  // Nothing is stored; the false result tells the caller that the write was not taken.
  bool setProperty(std::string_view, const Value&) override { return false; }
  std::string toText() const override { return "Vector"; }
};

// The adapter as expressions see it: a handle without members of its own.
class AdapterHandle final : public value::HostObject {
 public:
  explicit AdapterHandle(ActorAdapter& adapter) : adapter(adapter) {}
  ActorAdapter& adapter;
  bool setProperty(std::string_view, const Value&) override { return false; }
  std::string toText() const override { return "ActorAdapter"; }
};

// The getter of a property as a function an expression can call
// (`this.get_x()`); one function per property, made once.
template <Value (*Get)(ActorAccessor&)>
Value getterOf(ActorAccessor&) {
  // A static inside a template exists once per Get, so all actors share one function object per
  // property. That works because the function keeps no accessor and takes the actor from `self` at
  // call time.
  static const Value function =
      Value::function(value::make<value::NativeFunction>([](const Value& self, std::span<const Value>) {
        // The kind is tested before asHost, and the cast then rejects other host objects, so
        // calling the function on something that is not an actor accessor gives null.
        auto* accessor = self.kind() == value::Kind::Host ? dynamic_cast<ActorAccessor*>(&self.asHost()) : nullptr;
        return accessor != nullptr ? Get(*accessor) : Value();
      }));
  return function;
}

const value::PropertyTable<ActorAccessor>& table() {
  // Built on the first call and never freed, so references to the table stay valid until the
  // program ends.
  static const auto* t = [] {
    auto* t = new value::PropertyTable<ActorAccessor>();
    struct Entry {
      const char* name;
      Value (*get)(ActorAccessor&);
      Value (*getter)(ActorAccessor&);
    };
    const Entry entries[] = {
        {"direction_to_target", directionToTargetOf, getterOf<directionToTargetOf>},
        {"move_direction", moveDirectionOf, getterOf<moveDirectionOf>},
        {"move_speed", moveSpeedOf, getterOf<moveSpeedOf>},
        {"x", xOf, getterOf<xOf>},
        {"y", yOf, getterOf<yOf>},
        {"distance", distanceOf, getterOf<distanceOf>},
        {"bearing", bearingOf, getterOf<bearingOf>},
        {"vx", vxOf, getterOf<vxOf>},
        {"vy", vyOf, getterOf<vyOf>},
        {"speed", speedOf, getterOf<speedOf>},
        {"direction", directionOf, getterOf<directionOf>},
        {"frame_count", frameCountOf, getterOf<frameCountOf>},
        {"adapter", adapterOf, getterOf<adapterOf>},
        {"position", positionOf, getterOf<positionOf>},
    };
    for (const Entry& e : entries) {
      // Each entry is registered twice: "x" reads the number itself, while "get_x" reads a
      // function that returns the number when called.
      t->add(e.name, e.get);
      t->add(std::string("get_") + e.name, e.getter);
    }
    return t;
  }();
  return *t;
}

ActorSprite& actorOf(const ActorAccessor& a) { return a.adapter.actor(); }

}  // namespace

ActorAccessor::ActorAccessor(ActorAdapter& adapter) : adapter(adapter) { table(); }

double ActorAccessor::get_x() const { return actorOf(*this).position.get_x(); }
double ActorAccessor::get_y() const { return actorOf(*this).position.get_y(); }
// The velocity getters read motionVelocity, the actor's own velocity; get_move_speed and
// get_move_direction read the displacement that was measured over its last step.
double ActorAccessor::get_vx() const { return actorOf(*this).motionVelocity.get_x(); }
double ActorAccessor::get_vy() const { return actorOf(*this).motionVelocity.get_y(); }
double ActorAccessor::get_speed() const { return actorOf(*this).motionVelocity.get_length(); }
double ActorAccessor::get_distance() const { return actorOf(*this).position.get_length(); }
double ActorAccessor::get_bearing() const { return bloc::radiansToPattern(actorOf(*this).position.get_angle()); }
double ActorAccessor::get_direction() const {
  return bloc::radiansToPattern(actorOf(*this).motionVelocity.get_angle());
}
// ActorArmy::runStep sets the displacement to position minus previous position. A step from (7, 1)
// to (10, 5) gives (3, 4), so this returns 5 whatever motionVelocity holds.
double ActorAccessor::get_move_speed() const { return actorOf(*this).displacement.get_length(); }
double ActorAccessor::get_move_direction() const {
  return bloc::radiansToPattern(actorOf(*this).displacement.get_angle());
}
int ActorAccessor::get_frame_count() const { return actorOf(*this).properFrameCount; }
bloc::Vector& ActorAccessor::get_position() const { return actorOf(*this).position; }

const Value& ActorAccessor::positionValue() {
  // Null marks a view not made yet. Later reads return the same object, so repeated use of
  // `position` allocates nothing.
  if (_positionValue.isNull()) _positionValue = Value::host(value::make<VectorView>(get_position()));
  return _positionValue;
}

const Value& ActorAccessor::adapterValue() {
  if (_adapterValue.isNull()) _adapterValue = Value::host(value::make<AdapterHandle>(adapter));
  return _adapterValue;
}

double ActorAccessor::get_direction_to_target() const {
  // Both vectors are borrowed scratch objects: each take needs its release, and the angle has to
  // be read before `to` is given back.
  bloc::Vector* from = bloc::Vector::take();
  bloc::Vector* to = bloc::Vector::take();
  // Either position may be relative to a binding parent, so both are made absolute before they are
  // compared.
  actorOf(*this).position.getAbsolute(*from);
  adapter.target().get_position().getAbsolute(*to);
  // Target minus actor points from the actor to its target: from (10, 20) to (40, 20) leaves (30,
  // 0), which points right and so gives 90.
  to->subtract(*from);
  double result = bloc::radiansToPattern(to->get_angle());
  bloc::Vector::release(from);
  bloc::Vector::release(to);
  return result;
}

Value ActorAccessor::getProperty(std::string_view name) { return table().get(*this, name); }
Value ActorAccessor::getMember(value::Name name) { return table().get(*this, name); }

// There is no return after the call, so this relies on value::fail not coming back. setMember
// forwards here, so both ways of writing end the same way.
bool ActorAccessor::setProperty(std::string_view name, const Value&) {
  value::fail("Invalid field:" + std::string(name));
}

}  // namespace actor
