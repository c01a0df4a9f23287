#include "actor/ActorAccessor.h"

#include "actor/ActorAdapter.h"
#include "actor/ActorSprite.h"
#include "bloc/Utility.h"
#include "value/PropertyTable.h"

namespace actor {

namespace {

using value::Value;

const value::PropertyTable<ActorAccessor>& table() {
  static const auto* t = [] {
    auto* t = new value::PropertyTable<ActorAccessor>();
    t->add("direction_to_target", [](ActorAccessor& a) { return Value::rawFloat(a.get_direction_to_target()); })
        .add("move_direction", [](ActorAccessor& a) { return Value::rawFloat(a.get_move_direction()); })
        .add("move_speed", [](ActorAccessor& a) { return Value::rawFloat(a.get_move_speed()); })
        .add("x", [](ActorAccessor& a) { return Value::rawFloat(a.get_x()); })
        .add("y", [](ActorAccessor& a) { return Value::rawFloat(a.get_y()); })
        .add("distance", [](ActorAccessor& a) { return Value::rawFloat(a.get_distance()); })
        .add("bearing", [](ActorAccessor& a) { return Value::rawFloat(a.get_bearing()); })
        .add("vx", [](ActorAccessor& a) { return Value::rawFloat(a.get_vx()); })
        .add("vy", [](ActorAccessor& a) { return Value::rawFloat(a.get_vy()); })
        .add("speed", [](ActorAccessor& a) { return Value::rawFloat(a.get_speed()); })
        .add("direction", [](ActorAccessor& a) { return Value::rawFloat(a.get_direction()); })
        .add("frame_count", [](ActorAccessor& a) { return Value(a.get_frame_count()); });
    return t;
  }();
  return *t;
}

ActorSprite& actorOf(const ActorAccessor& a) { return a.adapter.actor(); }

}  // namespace

double ActorAccessor::get_x() const { return actorOf(*this).position.get_x(); }
double ActorAccessor::get_y() const { return actorOf(*this).position.get_y(); }
double ActorAccessor::get_vx() const { return actorOf(*this).motionVelocity.get_x(); }
double ActorAccessor::get_vy() const { return actorOf(*this).motionVelocity.get_y(); }
double ActorAccessor::get_speed() const { return actorOf(*this).motionVelocity.get_length(); }
double ActorAccessor::get_distance() const { return actorOf(*this).position.get_length(); }
double ActorAccessor::get_bearing() const { return bloc::radiansToPattern(actorOf(*this).position.get_angle()); }
double ActorAccessor::get_direction() const {
  return bloc::radiansToPattern(actorOf(*this).motionVelocity.get_angle());
}
double ActorAccessor::get_move_speed() const { return actorOf(*this).displacement.get_length(); }
double ActorAccessor::get_move_direction() const {
  return bloc::radiansToPattern(actorOf(*this).displacement.get_angle());
}
int ActorAccessor::get_frame_count() const { return actorOf(*this).properFrameCount; }

double ActorAccessor::get_direction_to_target() const {
  bloc::Vector* from = bloc::Vector::take();
  bloc::Vector* to = bloc::Vector::take();
  actorOf(*this).position.getAbsolute(*from);
  adapter.target().get_position().getAbsolute(*to);
  to->subtract(*from);
  double result = bloc::radiansToPattern(to->get_angle());
  bloc::Vector::release(from);
  bloc::Vector::release(to);
  return result;
}

Value ActorAccessor::getProperty(std::string_view name) { return table().get(*this, name); }
Value ActorAccessor::getMember(value::Name name) { return table().get(*this, name); }

}  // namespace actor
